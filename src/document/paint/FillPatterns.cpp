/*
 * Fills a rectangle with stripes, dots, a checkerboard or grid lines, or passes the work to Grain.
 * Patterns sit on a lattice anchored at the top left of an area M, which is the rectangle itself
 * or a larger one when the pattern is rotated. For each axis, indices picks the lattice lines that
 * can touch the visible part, so the cost follows what is seen. drawFillPattern sets no clip of
 * its own, so shapes may pass the rectangle's edge unless the painter is already clipped.
 */
#include "document/paint/FillPatterns.h"

#include "document/Annotation.h"
#include "document/paint/GradientSpecOps.h"
#include "document/paint/Grain.h"
#include "document/paint/PaintArea.h"
#include "platform/DebugLog.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>

namespace pictavo {

namespace {

// The indices k ≥ 0 of the lattice lines origin + k·step (with origin + k·step < end) whose
// shape, reaching from `before` ahead of the line to `after` past it, meets [lo, hi].
struct IndexRange {
    // The defaults describe an empty range, so loops from first to last run zero times.
    long long first = 0, last = -1; // inclusive; empty when last < first
    long long count() const { return last >= first ? last - first + 1 : 0; }
};

IndexRange indices(double origin, double end, double step, double before, double after, double lo,
                   double hi) {
    IndexRange r;
    // With origin 0, end 100 and step 10 this is 9: the line at 90 is the last, and one at 100 is
    // left out.
    const double kEnd = std::ceil((end - origin) / step) - 1; // last k with origin + k·step < end
    // Both ends round outwards, so a shape at the edge is not lost, at the price of perhaps one
    // unseen. With step 10, lo 35 and after 5 this gives 3, as the shape at 30 reaches 35.
    const double kLo = std::floor((lo - after - origin) / step);
    const double kHi = std::ceil((hi + before - origin) / step);
    const double first = std::max(0.0, kLo), last = std::min(kEnd, kHi);
    // Written as a negation so that NaN also gives the empty range. The last test keeps the casts
    // below within the range of long long.
    if (!(first <= last) || !std::isfinite(first) || !std::isfinite(last) || last > 9e18)
        return r;
    r.first = static_cast<long long>(first);
    r.last = static_cast<long long>(last);
    // Rounding at the ends can admit one index too many; the loop re-checks `< end`.
    return r;
}

// One running total per thread, not reset in drawing; the cost of one draw is the difference
// between two readings.
thread_local std::uint64_t shapesHere = 0;

// Divides instead of multiplying, since a * b could overflow. With a limit of 100 and b = 30, a =
// 3 passes and a = 4 is refused.
bool tooMany(long long a, long long b) {
    return a > 0 && b > 0 && a > FillPatterns::maxShapes / b;
}

} // namespace

std::uint64_t FillPatterns::shapesDrawnOnThisThread() {
    return shapesHere;
}

FillPatterns::Style FillPatterns::Style::of(const Annotation &a) {
    return Style{a.fillPattern, a.patternScale, a.patternAngle, a.patternColor2, a.grain};
}

void FillPatterns::drawFillPattern(QPainter &painter, const Annotation &annotation,
                                   const QRectF &rect, double alpha) {
    drawFillPattern(painter, Style::of(annotation), rect, alpha);
}

void FillPatterns::drawFillPattern(QPainter &painter, const Style &style, const QRectF &rect,
                                   double alpha) {
    // The negated test turns away NaN sizes as well as those of 1 or less; infinite ones are
    // caught next.
    if (!(rect.width() > 1 && rect.height() > 1) || !painter.isActive())
        return;
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height()))
        return;
    // std::clamp would let NaN through, so a non-finite alpha counts as 0.
    const double e = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 0.0;
    const auto kind = Kind(style.fillPattern);
    // A grain of zero, below zero or NaN falls back to 0.5, so an alpha of 0.5 then gives a
    // strength of 0.25.
    if (kind == Kind::grain) {
        Grain::drawGrain(painter, (style.grain > 0 ? style.grain : 0.5) * e, rect);
        return;
    }
    // Unknown pattern numbers leave before save(), so no restore() is owed.
    if (kind != Kind::stripes && kind != Kind::dots && kind != Kind::checker && kind != Kind::grid)
        return;

    Color colour = style.patternColor2.value_or(Color::rgba(0, 0, 0, 0.85));
    colour.alpha = (std::isfinite(colour.alpha) ? std::clamp(colour.alpha, 0.0, 1.0) : 0.0) * e;
    const QColor fill = toQColor(colour);

    painter.save();
    double g = 0;
    // Whole turns reduce to 0 and skip the rotation and the enlarged area.
    const double angle =
        std::isfinite(style.patternAngle) ? std::fmod(style.patternAngle, 360.0) : 0.0;
    if (angle != 0) {
        const QPointF c = rect.center();
        painter.translate(c);
        painter.rotate(angle);
        painter.translate(-c);
        // Widening each side by the diagonal keeps the corners covered at any angle: a 30 x 40
        // rectangle gives g = 50 and an M of 130 x 140.
        g = std::hypot(rect.width(), rect.height());
    }
    const QRectF M = rect.adjusted(-g, -g, g, g);
    // The floor of 3 keeps indices from dividing by zero and limits how dense the lattice can get.
    const double s = std::isfinite(style.patternScale) ? std::max(style.patternScale, 3.0) : 3.0;
    // Must follow the rotation, because M is expressed in the rotated coordinates.
    const QRectF seen = paintArea::visible(painter).intersected(M);
    if (seen.isEmpty()) {
        painter.restore();
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Horizontal runs only need to span what is seen (plus a margin for antialiasing).
    const double runLeft = std::max(M.left(), seen.left() - s);
    const double runRight = std::min(M.right(), seen.right() + s);
    const double runTop = std::max(M.top(), seen.top() - s);
    const double runBottom = std::min(M.bottom(), seen.bottom() + s);

    // Positions come from the index, not a running sum, so rounding does not build up and the
    // pattern stays put whichever part is visible.
    auto rowY = [&](long long k) { return M.top() + double(k) * s; };
    auto colX = [&](long long k) { return M.left() + double(k) * s; };
    // Refusing draws nothing at all rather than part of the pattern; the caller's break still
    // reaches the final restore().
    auto refuse = [&](long long a, long long b) {
        if (!tooMany(a, b))
            return false;
        DebugLog::log("FillPatterns: pattern " + std::to_string(style.fillPattern) +
                      " would need " + std::to_string(a) + " x " + std::to_string(b) +
                      " shapes; not drawn");
        return true;
    };

    // Every shape drawn is counted, for the checks that a draw costs only what is seen.
    const auto square = [&](const QRectF &r, const QColor &c) {
        painter.fillRect(r, c);
        ++shapesHere;
    };
    const auto dot = [&](const QPointF &centre, double rx, double ry) {
        painter.drawEllipse(centre, rx, ry);
        ++shapesHere;
    };

    switch (kind) {
    case Kind::stripes: {
        // A stripe fills the first half of its step: with s = 10, rows cover 0 to 5, 10 to 15 and
        // so on.
        const IndexRange rows =
            indices(M.top(), M.bottom(), s, 0, s * 0.5, seen.top(), seen.bottom());
        if (refuse(rows.count(), 1))
            break;
        for (long long k = rows.first; k <= rows.last; ++k)
            if (rowY(k) < M.bottom())
                square(QRectF(runLeft, rowY(k), runRight - runLeft, s * 0.5), fill);
        break;
    }
    case Kind::dots: {
        // Dots are centred on the lattice points and so reach r to both sides, which is why r is
        // passed as both before and after.
        const double r = s * 0.28;
        const IndexRange rows = indices(M.top(), M.bottom(), s, r, r, seen.top(), seen.bottom());
        const IndexRange cols = indices(M.left(), M.right(), s, r, r, seen.left(), seen.right());
        if (refuse(rows.count(), cols.count()))
            break;
        for (long long k = rows.first; k <= rows.last; ++k)
            for (long long m = cols.first; m <= cols.last; ++m)
                if (rowY(k) < M.bottom() && colX(m) < M.right())
                    dot(QPointF(colX(m), rowY(k)), r, r);
        break;
    }
    case Kind::checker: {
        // Row k's squares start at column index (k mod 2) and step by two columns.
        const IndexRange rows = indices(M.top(), M.bottom(), s, 0, s, seen.top(), seen.bottom());
        const IndexRange cols = indices(M.left(), M.right(), s, 0, s, seen.left(), seen.right());
        // Each row draws every second column, so half the columns plus one is an upper bound: 5
        // columns count as 3.
        if (refuse(rows.count(), cols.count() / 2 + 1))
            break;
        for (long long k = rows.first; k <= rows.last; ++k) {
            if (!(rowY(k) < M.bottom()))
                continue;
            // Moves to the first visible column with the same parity as the row, so the board does
            // not flip as the view moves. From column 3, row 2 starts at 4 and row 3 at 3.
            long long m = cols.first + ((cols.first - (k & 1)) & 1);
            for (; m <= cols.last; m += 2)
                if (colX(m) < M.right())
                    square(QRectF(colX(m), rowY(k), s, s), fill);
        }
        break;
    }
    case Kind::grid: {
        // Lines are 6% of the step but at least 1 thick: s = 10 gives 1, s = 50 gives 3.
        const double t = std::max(s * 0.06, 1.0);
        const IndexRange rows = indices(M.top(), M.bottom(), s, 0, t, seen.top(), seen.bottom());
        const IndexRange cols = indices(M.left(), M.right(), s, 0, t, seen.left(), seen.right());
        // Each line is a single long rectangle, so rows and columns add up instead of multiplying.
        if (refuse(rows.count() + cols.count(), 1))
            break;
        for (long long k = rows.first; k <= rows.last; ++k)
            if (rowY(k) < M.bottom())
                square(QRectF(runLeft, rowY(k), runRight - runLeft, t), fill);
        for (long long m = cols.first; m <= cols.last; ++m)
            if (colX(m) < M.right())
                square(QRectF(colX(m), runTop, t, runBottom - runTop), fill);
        break;
    }
    default:
        break;
    }
    painter.restore();
}

} // namespace pictavo
