// Arrows, lines, leaders, curves and pencil strokes as SVG: the same filled silhouettes and
// stroke regions the canvas fills, with their outline rings masked to the outside.
#include "canvas/painters/LineGeometry.h"
#include "canvas/painters/PaintStep.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/svg/SVGDoc.h"
#include "canvas/svg/SvgEmitters.h"
#include "canvas/svg/SvgPaint.h"
#include "document/Annotation.h"
#include "document/geometry/LineSilhouette.h"
#include "document/transform/PencilSmoothing.h"
#include "document/transform/StrokeRegions.h"

#include <QPainterPath>

namespace pictavo::SvgEmitters {

using namespace SvgPaints;

namespace {

// Takes the path by value, so the caller's copy keeps its own fill rule. Under the winding rule,
// parts of a stroke region that overlap in the same direction stay filled; even-odd would punch
// holes where a pencil stroke crosses itself.
QPainterPath nonZero(QPainterPath p) {
    p.setFillRule(Qt::WindingFill);
    return p;
}

// The ring's paint carries the outline opacity alone: the annotation's opacity is the body's.
double ringOpacity(const Annotation &a, const SvgPaint &p) {
    return p.alpha * a.outlineOpacity;
}

} // namespace

// Gives nothing when a paint has no SVG form, so the annotation has to be drawn another way, and
// an empty list when there is simply nothing to draw. The ring goes in before the body, which
// therefore lies on top.
SvgElements lineElements(SVGDoc &doc, const Annotation &a, std::int64_t index,
                         const CanvasDocument &document) {
    // A negative index stands for an annotation without a place in the list. It must not reach the
    // cast, which would turn -1 into a huge position.
    const LineGeometry::Body line = LineGeometry::body(
        a, &document.annotations(),
        index >= 0 ? std::optional<std::size_t>(std::size_t(index)) : std::nullopt);
    if (line.path.isEmpty())
        return std::vector<std::string>{};
    const QPainterPath &P = line.path;
    std::vector<std::string> out;
    if (a.outlineWidth > minDrawnWidth) {
        const QPainterPath R = LineGeometry::outlineRing(P, a.outlineWidth);
        const auto ring = paint(doc, PaintSource::outline(a), boundsOf(R));
        if (!ring)
            return std::nullopt;
        const std::string e = fill(R, *ring, ringOpacity(a, *ring));
        // Without a body the ring goes out unmasked. With one, the mask below blacks out the
        // body's silhouette, so that a translucent body does not show the ring through it.
        if (!a.strokeEnabled)
            return std::vector<std::string>{e};
        out.push_back(masked(doc.addMask(grown(boundsOf(R), 4), {black(P)}), e));
    }
    if (!a.strokeEnabled)
        return out;
    const auto body = paint(doc, PaintSource::stroke(a), boundsOf(P));
    if (!body)
        return std::nullopt;
    out.push_back(fill(P, *body, body->alpha * a.opacity));
    return out;
}

SvgElements pencilElements(SVGDoc &doc, const Annotation &a) {
    if (a.points.empty())
        return std::vector<std::string>{};
    const StrokePath C = PencilSmoothing::pencilCenterPath(a);
    const auto S = StrokeRegions::shapeStrokeRegion(C.path, a);
    std::vector<std::string> out;
    if (a.outlineWidth > minDrawnWidth) {
        const PaintSource source = PaintSource::outline(a);
        const auto O = StrokeRegions::pencilOutlineOuterRegion(a, C.path, a.outlineWidth);
        // The paint is asked for even when there is no outer region, so an outline SVG cannot
        // express is refused whether or not its ring has an area.
        const auto ring = paint(doc, source, O ? boundsOf(*O) : QRectF());
        if (!ring)
            return std::nullopt;
        if (O && S)
            out.push_back(masked(doc.addMask(grown(boundsOf(*O), 4), {black(nonZero(*S))}),
                                 fill(nonZero(*O), *ring, ringOpacity(a, *ring))));
    }
    if (!a.strokeEnabled)
        return out;
    const PaintSource source = PaintSource::stroke(a);
    if (source.effectiveKind() == PaintSource::linear) {
        // For a linear source the refusal depends on brightness alone, not on the rectangle. This
        // probe with an empty rectangle therefore also covers the call below, whose result is used
        // without another check.
        if (!paint(doc, source, QRectF())) // brightness: no vector form
            return std::nullopt;
        if (!S)
            return out;
        const auto body = paint(doc, source, boundsOf(*S));
        out.push_back(fill(nonZero(*S), *body, a.opacity));
        return out;
    }
    const auto body = paint(doc, source, QRectF());
    if (!body)
        return std::nullopt;
    const double opacity = body->alpha * a.opacity;
    // A single point has no line to stroke, so its centre path is filled as it stands.
    if (a.points.size() == 1) {
        out.push_back(fill(C.path, *body, opacity));
    } else if (S) {
        out.push_back(fill(nonZero(*S), *body, opacity));
    } else if (C.lineWidth > 0) {
        // Too thin for a region: the centre line itself, at a width a reader shows (a stroke
        // a hundredth of a point wide vanishes).
        StrokePath dashed = C;
        // Dashes go onto a copy, which leaves the centre path as it was built.
        StrokeRegions::applyDash(dashed, a);
        out.push_back(
            stroke(dashed.path, body->value, 1, opacity, capName(dashed.cap), dashed.dashes));
    }
    return out;
}

} // namespace pictavo::SvgEmitters
