/*
 * Turns requests to move, scale, round, roll or tilt the card into changes of CanvasFraming fields
 * and answers with the refresh the canvas owes. The card's position is never written as such: it
 * follows from alignment plus offset, so a move is worked out as a difference in canvas points and
 * added to the offset. Functions that take a BGLayout subtract the current offset or card origin
 * from it, so it must have been computed from the framing as it stands. Those that take the
 * content rectangle call bgLayout themselves, because the framing or the content has just changed
 * or is about to.
 */
#include "canvas/layout/CardPlacement.h"

#include "canvas/layout/CardLayout.h"
#include "canvas/layout/FrameMetrics.h"
#include "document/payload/CanvasFraming.h"
#include "document/payload/FramingBounds.h"
#include "document/transform/Perspective3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::CardPlacement {

using framingbounds::bounded;
using framingbounds::kLimit;

namespace {

bool finite(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool finite(const QRectF &r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

void addToOffset(CanvasFraming &f, QPointF d) {
    f.bgOffsetX = bounded(f.bgOffsetX + d.x(), f.bgOffsetX);
    f.bgOffsetY = bounded(f.bgOffsetY + d.y(), f.bgOffsetY);
}

} // namespace

void releaseCanvasSize(CanvasFraming &f) {
    if (!f.bgSizeMode)
        f.bgCanvasSize.reset();
}

CardRefresh setBgScale(CanvasFraming &f, double scale) {
    if (!std::isfinite(scale))
        return CardRefresh::none;
    // The same range, 0.1 to 8, is used by CardSetters::bumpSizeIfTight; the two have to stay
    // equal.
    f.bgScale = std::clamp(scale, 0.1, 8.0);
    return CardRefresh::relayout;
}

CardRefresh setBgCornerRadii(CanvasFraming &f, const std::optional<std::vector<double>> &radii) {
    if (!radii || radii->size() != 4) {
        f.bgCornerRadii.reset();
        return CardRefresh::redraw;
    }
    // Checked before any field is written, so a refused list leaves both the single radius and the
    // four radii as they were.
    if (!std::all_of(radii->begin(), radii->end(), [](double r) { return std::isfinite(r); }))
        return CardRefresh::none;
    std::vector<double> r(4);
    for (std::size_t i = 0; i < 4; ++i)
        r[i] = std::clamp((*radii)[i], 0.0, kLimit);
    // Each radius is compared with the first one only, after clamping. {10, 10.3, 9.8, 10.4}
    // collapses to 10, while {10, 10.5, 10, 10} stays a list because a difference of exactly 0.5
    // does not count as equal.
    if (std::all_of(r.begin(), r.end(), [&](double v) { return std::abs(v - r[0]) < 0.5; })) {
        f.bgCorner = r[0];
        f.bgCornerRadii.reset();
    } else {
        f.bgCornerRadii = std::move(r);
    }
    return CardRefresh::redraw;
}

CardRefresh setCardOrigin(CanvasFraming &f, const BGLayout &layout, QPointF origin) {
    if (!finite(origin))
        return CardRefresh::none;
    // The offset moves the card one for one, so the missing distance is simply added: a card at
    // (40, 30) sent to (100, 50) gains (60, 20).
    addToOffset(f, origin - layout.card.topLeft());
    return CardRefresh::redraw;
}

QPointF clampedCardOffset(const CanvasFraming &f, QPointF offset, const BGLayout &layout) {
    const QRectF &b = layout.bb;
    const auto axis = [](double proposed, double current, double boxMin, double boxSpan,
                         double canvas) {
        if (!std::isfinite(proposed))
            proposed = current;
        // Taking the current offset out gives a position that does not depend on it, so the limits
        // below hold for any proposed offset.
        const double base = boxMin - current; // where the box stands with zero offset
        // A box 200 wide standing at 150 with offset 50 has base 100. On a canvas 800 wide the
        // offset may run from -300 to 700, which puts the box's left edge between -200 and 800.
        return std::min(std::max(proposed, -boxSpan - base), canvas - base);
    };
    return {axis(offset.x(), f.bgOffsetX, b.x(), b.width(), layout.canvas.width()),
            axis(offset.y(), f.bgOffsetY, b.y(), b.height(), layout.canvas.height())};
}

CardRefresh limitCardOverflow(CanvasFraming &f, const QRectF &content, const QRectF &previousBB) {
    if (!finite(previousBB))
        return CardRefresh::none;
    // Laid out afresh, so the framing must already hold the new size when this is called.
    const BGLayout L = bgLayout(f, content);
    const QRectF &b = L.bb;
    const auto axis = [](double boxMin, double boxSpan, double prevMin, double prevMax,
                         double canvas) {
        // The near edge may go no lower than it did before, or than 0 if it was inside. With
        // canvas 800, a previous box from -50 to 700 and a new one 900 wide at -120, this gives
        // -50; the far limit then gives 800 - 900 = -100, and the box ends up from -100 to 800.
        double v = std::max(boxMin, std::min(prevMin, 0.0));
        // When both bounds bind, the far side wins.
        return std::min(v, canvas + std::max(0.0, prevMax - canvas) - boxSpan);
    };
    const double x =
        axis(b.x(), b.width(), previousBB.left(), previousBB.right(), L.canvas.width());
    const double y =
        axis(b.y(), b.height(), previousBB.top(), previousBB.bottom(), L.canvas.height());
    if (std::abs(x - b.x()) <= 0.001 && std::abs(y - b.y()) <= 0.001)
        return CardRefresh::none;
    addToOffset(f, QPointF(x - b.x(), y - b.y()));
    return CardRefresh::redraw;
}

bool normalizeCardPlacement(CanvasFraming &f, const BGLayout &layout) {
    const double m = bounded(f.bgEdgeMargin, 0);
    const auto cell = [m](double position, double span, double offset) -> std::optional<double> {
        // The box's near edge travels from m at alignment 0 to m + usable at alignment 1. A box
        // larger than the canvas less its margins makes this negative, and the division below
        // still works.
        const double usable = span - 2 * m;
        // With no room to travel, all alignments put the box in the same place and t would mean
        // nothing. With no offset the axis is already aligned.
        if (std::abs(usable) <= 0.5 || std::abs(offset) <= 0.01)
            return std::nullopt;
        const double t = (position - m) / usable;
        // Rounds to the nearest half. With margin 20, canvas 800 and a box 400 wide, usable is
        // 360; a box at 199.8 gives t = 0.4994 and a = 0.5, which is 0.2 points off, so it snaps.
        const double a = std::round(2 * t) / 2;
        if (!(a >= 0 && a <= 1) || std::abs(usable * (t - a)) >= 0.5)
            return std::nullopt;
        return a;
    };
    bool changed = false;
    if (const auto a =
            cell(layout.bb.x(), layout.canvas.width() - layout.bb.width(), f.bgOffsetX)) {
        f.bgAlignX = *a;
        f.bgOffsetX = 0;
        changed = true;
    }
    if (const auto a =
            cell(layout.bb.y(), layout.canvas.height() - layout.bb.height(), f.bgOffsetY)) {
        f.bgAlignY = *a;
        f.bgOffsetY = 0;
        changed = true;
    }
    return changed;
}

CardRefresh changeRoll(CanvasFraming &f, const QRectF &content, double angle) {
    if (!std::isfinite(angle))
        return CardRefresh::none;
    const auto fromCentre = [](const BGLayout &L) {
        return L.card.center() - QPointF(L.canvas.width() / 2, L.canvas.height() / 2);
    };
    // Measured under the old angle, so it has to come before the rotation is written.
    const QPointF before = fromCentre(bgLayout(f, content));
    f.bgRotation = std::clamp(angle, -kLimit, kLimit);
    releaseCanvasSize(f);
    // The frozen size is released first so that this layout already has the final canvas. The old
    // offset is still in it, so the difference is exactly how far the centre drifted, and adding
    // it cancels the drift.
    addToOffset(f, before - fromCentre(bgLayout(f, content)));
    return CardRefresh::relayout;
}

// The angle stays on the side of edge-on it came from: 1.565 lies just below π/2 and becomes about
// 1.5618. An angle exactly on π/2 or -π/2 goes to the larger side.
double awayFromEdgeOn(double angle) {
    constexpr double quarter = std::numbers::pi / 2;
    constexpr double gap = 0.009;
    if (std::abs(angle + quarter) < gap)
        return angle >= -quarter ? -quarter + gap : -quarter - gap;
    if (std::abs(angle - quarter) < gap)
        return angle >= quarter ? quarter + gap : quarter - gap;
    return angle;
}

CardRefresh changeTilt(CanvasFraming &f, TiltAxis axis, double angle) {
    if (!std::isfinite(angle))
        return CardRefresh::none;
    const double a = awayFromEdgeOn(std::clamp(angle, -kLimit, kLimit));
    (axis == TiltAxis::yaw ? f.bgYaw : f.bgPitch) = a;
    releaseCanvasSize(f);
    return CardRefresh::relayout;
}

std::array<QPointF, 4> cardQuadCanvas(const CanvasFraming &f, const QRectF &rect,
                                      const std::vector<QPointF> &measuredScreenQuad) {
    // The measured points are used only for a device frame and only when there are exactly four;
    // otherwise the corners are projected from the fields.
    if (isDeviceFrame(f.bgFrame) && measuredScreenQuad.size() == 4)
        return {measuredScreenQuad[0], measuredScreenQuad[1], measuredScreenQuad[2],
                measuredScreenQuad[3]};
    // The projection's y runs upward from the rectangle's centre.
    std::array<QPointF, 4> quad = Perspective3D::projectQuad(
        rect.size(), bounded(f.bgYaw, 0), bounded(f.bgPitch, 0), bounded(f.bgRotation, 0));
    for (QPointF &q : quad)
        q = QPointF(rect.center().x() + q.x(), rect.center().y() - q.y());
    return quad;
}

} // namespace pictavo::CardPlacement
