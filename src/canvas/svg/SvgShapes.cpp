// Rectangles, ellipses, triangles, stars, polygons, hearts and the highlighter as SVG, from the
// shape painter's own outlines, ring and stroke line.
#include "canvas/painters/PaintStep.h"
#include "canvas/painters/ShapePainter.h"
#include "canvas/svg/SVGDoc.h"
#include "canvas/svg/SvgEmitters.h"
#include "canvas/svg/SvgPaint.h"
#include "document/Annotation.h"
#include "document/shapes/ShapePaths.h"
#include "document/transform/StrokeRegions.h"

namespace pictavo::SvgEmitters {

using namespace SvgPaints;

SvgElements shapeElements(SVGDoc &doc, const Annotation &a) {
    if (a.outline2Width > 0.01 || a.fillPattern != 0)
        return std::nullopt;
    const QRectF B = QRectF(a.start, a.end).normalized();
    const QPainterPath V = ShapePaths::shapePath(a, B);
    const auto bounds = ShapePaths::safeBounds(V);
    if (!bounds)
        return std::vector<std::string>{};
    const bool F = ShapePainter::strokesOnOutline(a);
    const double w = a.lineWidth;
    std::vector<std::string> out;
    if (a.outlineWidth > 0.01) {
        const PaintSource source = PaintSource::outline(a);
        const auto ring = ShapePainter::outlineRing(a, B, V, F);
        const QRectF ringBounds = ring ? boundsOf(ring->area) : QRectF();
        const auto p = paint(doc, source, ringBounds);
        if (!p)
            return std::nullopt;
        if (ring && ShapePaths::safeBounds(ring->area)) {
            std::string e = fill(ring->area, *p, a.opacity * p->alpha * a.outlineOpacity);
            if (ring->clip)
                e = clipped(doc.addClipPath({SVGDoc::pathData(*ring->clip)}, true), e);
            out.push_back(std::move(e));
        }
    }
    if (a.filled && !V.isEmpty() && bounds->width() > 0 && bounds->height() > 0) {
        Color c = a.color;
        c.alpha = 0.9;
        const auto p = paint(doc, PaintSource::fill(a, a.fillColor ? *a.fillColor : c), *bounds);
        if (!p)
            return std::nullopt;
        out.push_back(fill(V, *p, a.opacity * p->alpha * a.fillOpacity));
    }
    if (!(a.strokeEnabled && w > 0.01))
        return out;
    const PaintSource source = PaintSource::stroke(a);
    const StrokePath T = ShapePainter::strokeLine(a, B, V, ShapePaths::shapeStrokePath(a, B, w), F);
    if (source.effectiveKind() == PaintSource::linear) {
        const auto region = StrokeRegions::shapeStrokeRegion(T.path, a);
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
    out.push_back(stroke(T.path, p->value, T.lineWidth, a.opacity * p->alpha * a.strokeOpacity,
                         capName(T.cap), T.dashes));
    return out;
}

SvgElements highlightElements(SVGDoc &doc, const Annotation &a) {
    const QRectF B = QRectF(a.start, a.end).normalized();
    const auto p = paint(doc, PaintSource::stroke(a), B);
    if (!p)
        return std::nullopt;
    if (!(B.width() > 0 && B.height() > 0))
        return std::vector<std::string>{};
    const std::int64_t style = a.cornerStyles.size() == 4 ? a.cornerStyles[0] : 1;
    return std::vector<std::string>{fill(ShapePainter::styledRoundedRect(B, a.cornerRadius, style),
                                         *p, p->alpha * 0.35 * a.opacity)};
}

} // namespace pictavo::SvgEmitters
