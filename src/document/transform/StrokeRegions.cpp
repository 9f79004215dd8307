/*
 * Turns an annotation's line width, dash style and gap into dash lengths, and has Qt's path
 * stroker convert a path into a fillable outline. Both region functions fill in a Dash and hand it
 * to strokeOutline, which converts the absolute lengths into Qt's units. applyDash writes the same
 * lengths into a StrokePath instead and leaves the conversion to its pen. The lengths come from
 * the annotation's own line width even when the region is stroked at another width.
 */
#include "document/transform/StrokeRegions.h"

#include "document/Annotation.h"
#include "document/transform/StrokePath.h"

#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <vector>

namespace pictavo {

namespace {

constexpr double minWidth = 0.01;
constexpr double dotLength = 0.01;
constexpr double miterLimit = 10;
constexpr double minRingGap = 1.5;

// A dashStyle other than 1 or 2 matches no branch below and strokes solid.
enum DashStyle : std::int64_t { solid = 0, dashes = 1, dots = 2 };

double unit(const Annotation &a) {
    return std::max(a.lineWidth, 1.0);
}
// Width 4 with dashGap 1 gives 1 x 2 x 4 = 8; width 0.5 counts as 1, so the gap is then 2. A NaN
// dashGap passes through std::max and ends in an undashed stroke.
double gap(const Annotation &a) {
    return std::max(a.dashGap, 0.1) * 2 * unit(a);
}
Qt::PenCapStyle capOf(const Annotation &a) {
    return a.lineCapRound ? Qt::RoundCap : Qt::FlatCap;
}

struct Dash {
    std::vector<double> lengths; // empty = solid
    double phase = 0;
    Qt::PenCapStyle cap = Qt::FlatCap;
};

// Qt's dasher never finishes on a NaN or infinite pattern entry, phase or width.
bool finitePattern(const Dash &d, double width) {
    if (!std::isfinite(width) || !std::isfinite(d.phase / width))
        return false;
    return std::all_of(d.lengths.begin(), d.lengths.end(),
                       [width](double l) { return std::isfinite(l / width); });
}

std::optional<QPainterPath> strokeOutline(const QPainterPath &path, double width, const Dash &d) {
    if (!std::isfinite(width))
        return std::nullopt;
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(d.cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(miterLimit);
    // A pattern that is not finite (a NaN or infinite gap) strokes undashed.
    if (!d.lengths.empty() && finitePattern(d, width)) {
        // Qt measures dashes in units of the stroke width.
        QList<qreal> pattern;
        for (double l : d.lengths)
            pattern.append(l / width);
        stroker.setDashPattern(pattern);
        stroker.setDashOffset(d.phase / width);
    }
    QPainterPath outline = stroker.createStroke(path);
    if (outline.isEmpty())
        return std::nullopt;
    // Under the odd-even rule, places where the stroke crosses itself would come out as holes.
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

} // namespace

void StrokeRegions::applyDash(StrokePath &path, const Annotation &a) {
    if (a.dashStyle == dots) {
        path.cap = Qt::RoundCap;
        path.dashes = {dotLength, gap(a)};
        path.dashPhase = 0;
    } else if (a.dashStyle == dashes) {
        path.dashes = {3 * unit(a), gap(a)};
        path.dashPhase = 0;
    }
}

std::optional<QPainterPath> StrokeRegions::shapeStrokeRegion(const QPainterPath &path,
                                                             const Annotation &a,
                                                             std::optional<double> widthOverride) {
    const double w = widthOverride.value_or(a.lineWidth);
    // The negated comparison also turns away a NaN width, which `w <= minWidth` would let through.
    if (!(w > minWidth) || path.isEmpty())
        return std::nullopt;
    Dash d;
    d.cap = capOf(a);
    if (a.dashStyle == dots) {
        d.lengths = {dotLength, gap(a)};
        d.cap = Qt::RoundCap;
    } else if (a.dashStyle == dashes) {
        d.lengths = {3 * unit(a), gap(a)};
    }
    return strokeOutline(path, w, d);
}

std::optional<QPainterPath>
StrokeRegions::pencilOutlineOuterRegion(const Annotation &a, const QPainterPath &base, double W) {
    if (!(a.lineWidth > minWidth) || base.isEmpty())
        return std::nullopt;
    const double width = 2 * W + a.lineWidth;
    if (!(width > minWidth))
        return std::nullopt;
    Dash d;
    d.cap = capOf(a);
    if (a.dashStyle == dots) {
        // The same period as the stroke's own dots, so each wider dot surrounds one of them; only
        // the radius grows, by W.
        d.lengths = {dotLength, gap(a)};
        d.cap = Qt::RoundCap;
    } else if (a.dashStyle == dashes && gap(a) - 2 * W >= minRingGap) {
        // Each dash grows by W at both ends: the ring hugs the dashes it surrounds.
        d.lengths = {2 * W + 3 * unit(a), gap(a) - 2 * W};
        // With width 4, dashGap 2 and W 3, the stroke has dashes of 12 and gaps of 16, the ring 18
        // and 10: both repeat every 28. Starting 3 into the pattern puts the first ring dash at -3
        // to 15, around the stroke's 0 to 12.
        d.phase = W;
        // The dashes already include W at each end; round caps would lengthen them again and eat
        // into the gap.
        d.cap = Qt::FlatCap;
    }
    return strokeOutline(base, width, d);
}

} // namespace pictavo
