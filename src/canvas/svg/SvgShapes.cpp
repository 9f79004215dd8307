// Rectangles, ellipses, triangles, stars, polygons, hearts and the highlighter as SVG, from the
// shape painter's own outlines, ring and stroke line.
#include "canvas/painters/PaintStep.h"
#include "canvas/painters/ShapeGeometry.h"
#include "canvas/painters/ShapePainter.h"
#include "canvas/svg/SVGDoc.h"
#include "canvas/svg/SvgEmitters.h"
#include "canvas/svg/SvgPaint.h"
#include "document/Annotation.h"
#include "document/shapes/ShapePaths.h"
#include "document/transform/StrokeRegions.h"

namespace pictavo::SvgEmitters {

using namespace SvgPaints;

// Builds the ring, then the fill, then the stroke, so later parts lie over earlier ones. One paint
// without an SVG form gives up the whole shape, including parts already built; an empty list means
// there is nothing to draw.
SvgElements shapeElements(SVGDoc &doc, const Annotation &a) {
    // A second outline or a fill pattern is not built here, so such a shape is turned down before
    // any definition is added to the document.
    if (a.outline2Width > minDrawnWidth || a.fillPattern != 0)
        return std::nullopt;
    const ShapeGeometry::Outlines o = ShapeGeometry::outlines(a);
    const QPainterPath &shape = o.shapePath;
    const auto bounds = ShapePaths::safeBounds(shape);
    if (!bounds)
        return std::vector<std::string>{};
    std::vector<std::string> out;
    if (a.outlineWidth > minDrawnWidth) {
        const PaintSource source = PaintSource::outline(a);
        const auto ring = ShapeGeometry::outlineRing(a, o);
        const QRectF ringBounds = ring ? boundsOf(ring->area) : QRectF();
        // Asked before the ring is known to have an area, so an outline paint that SVG cannot
        // express is refused even when the ring would be empty.
        const auto p = paint(doc, source, ringBounds);
        if (!p)
            return std::nullopt;
        if (ring && ShapePaths::safeBounds(ring->area)) {
            const double opacity = a.opacity * p->alpha * a.outlineOpacity;
            // A solid ring that is a stroke stays one, so an editor sees a stroke of its width;
            // a gradient has to fill the ring's area.
            const auto line = source.effectiveKind() == PaintSource::linear
                                  ? std::nullopt
                                  : ShapeGeometry::outlineStroke(a, o);
            std::string e = line
                                ? stroke(line->path, p->value, line->lineWidth, opacity,
                                         capName(line->cap), line->dashes, "round", line->dashPhase)
                                : fill(ring->area, *p, opacity);
            // The clip goes around either form of the ring, stroke or filled area, so both are cut
            // alike.
            if (ring->clip)
                e = clipped(doc.addClipPath({SVGDoc::pathData(*ring->clip)}, true), e);
            out.push_back(std::move(e));
        }
    }
    // A shape flattened to a line has bounds but no area to fill. It skips this step and can still
    // get its stroke below.
    if (a.filled && !shape.isEmpty() && bounds->width() > 0 && bounds->height() > 0) {
        const auto p = paint(doc, PaintSource::fill(a, ShapeGeometry::fillColor(a)), *bounds);
        if (!p)
            return std::nullopt;
        out.push_back(fill(shape, *p, a.opacity * p->alpha * a.fillOpacity));
    }
    if (!(a.strokeEnabled && a.lineWidth > minDrawnWidth))
        return out;
    const PaintSource source = PaintSource::stroke(a);
    const StrokePath line = ShapeGeometry::strokeLine(a, o, ShapeGeometry::Seam::exact);
    // A gradient is laid over the bounds of the stroke's own area, line width included, so the
    // stroke is filled as a region instead of being written as a stroked line.
    if (source.effectiveKind() == PaintSource::linear) {
        const auto region = StrokeRegions::shapeStrokeRegion(line.path, a);
        // Tested before the missing region is, because an adjusted gradient must be refused rather
        // than end as a shape without its stroke.
        if (!(std::abs(source.brightness) < 0.001))
            return std::nullopt;
        if (!region)
            return out;
        const auto p = paint(doc, source, boundsOf(*region));
        if (!p)
            return std::nullopt;
        QPainterPath area = *region;
        area.setFillRule(Qt::WindingFill);
        out.push_back(fill(area, *p, a.opacity * a.strokeOpacity));
        return out;
    }
    const auto p = paint(doc, source, QRectF());
    if (!p)
        return std::nullopt;
    out.push_back(stroke(line.path, p->value, line.lineWidth,
                         a.opacity * p->alpha * a.strokeOpacity, capName(line.cap), line.dashes));
    return out;
}

// The box is normalized, so a drag from (30, 20) to (10, 5) gives the same 20 by 15 rectangle as
// one the other way. The paint is checked before the size, so an unsupported paint is refused even
// for an empty box.
SvgElements highlightElements(SVGDoc &doc, const Annotation &a) {
    const QRectF B = QRectF(a.start, a.end).normalized();
    const auto p = paint(doc, PaintSource::stroke(a), B);
    if (!p)
        return std::nullopt;
    if (!(B.width() > 0 && B.height() > 0))
        return std::vector<std::string>{};
    // One style serves the whole rectangle: the first of four stored corner styles, or 1 when the
    // list has any other length.
    const std::int64_t style = a.cornerStyles.size() == 4 ? a.cornerStyles[0] : 1;
    // The fixed 0.35 multiplies the other two factors: an opaque colour at annotation opacity 0.5
    // is written at 0.175.
    return std::vector<std::string>{fill(ShapePainter::styledRoundedRect(B, a.cornerRadius, style),
                                         *p, p->alpha * 0.35 * a.opacity)};
}

} // namespace pictavo::SvgEmitters
