/*
 * Dims a canvas area with one translucent black layer and erases an opening for each visible
 * spotlight. draw() first collects the spotlights through spots(), which settles visibility and
 * opacity, then takes each opening's outline from holeCanvasPath(). That outline is built in the
 * annotation's own coordinates and mapped point by point to the canvas. No state is kept between
 * calls.
 */
#include "canvas/painters/SpotlightVeil.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/state/CanvasDocument.h"
#include "document/shapes/PathHelpers.h"
#include "imaging/OffscreenLayer.h"

#include <QPainter>
#include <algorithm>

namespace pictavo::SpotlightVeil {

std::vector<Annotation> spots(const CanvasDocument &doc, const Scope &scope) {
    std::vector<Annotation> out;
    const auto &list = doc.annotations();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Annotation &a = list[i];
        if (a.tool != Tool::spotlight)
            continue;
        // The filter holds positions in the whole annotation list, not a count of spotlights.
        const std::int64_t idx = std::int64_t(i);
        if (scope.exportOnlyIndices && !scope.exportOnlyIndices->count(idx))
            continue;
        if (!doc.videoTime) {
            if (a.opacity > 0.001)
                out.push_back(a);
            continue;
        }
        const double t = *doc.videoTime;
        // The small tolerance keeps a spot visible at its boundary times despite rounding: with
        // animTIn 2.0, a t of 1.9999995 still passes. A negative animTOut means no end.
        if (a.animTIn - 0.000001 > t || (a.animTOut >= 0 && t > a.animTOut + 0.000001) ||
            a.timelineHidden)
            continue;
        // The annotation under live edit keeps its stored values instead of the animated ones, but
        // still fades.
        Annotation spot = doc.liveEditAnim == idx ? a : a.animated(t);
        spot.opacity *= a.fadeFactor(t);
        if (spot.opacity > 0.001)
            out.push_back(std::move(spot));
    }
    // The dragged spot has no list index, so it skips the export filter, the time range and the
    // fades.
    if (scope.current && scope.current->tool == Tool::spotlight && scope.current->opacity > 0.001)
        out.push_back(*scope.current);
    return out;
}

QPainterPath holeCanvasPath(const Annotation &a, const CanvasDocument &doc) {
    const QRectF R = QRectF(a.start, a.end).normalized();
    QPainterPath outline;
    if (a.isSquare) {
        const std::int64_t style = a.cornerStyles.size() == 4 ? a.cornerStyles[0] : 1;
        // std::clamp needs an upper bound of at least 0, which the normalized rectangle ensures. A
        // 200 x 80 box caps the radius at 40.
        const double r = std::clamp(a.cornerRadius, 0.0, std::min(R.width(), R.height()) / 2);
        outline = PathHelpers::styledRoundedRect(R, r, style);
    } else {
        outline.addEllipse(R);
    }
    const BGLayout layout = doc.layout();
    const QRectF content = doc.effectiveContentRect();
    const auto toCanvas = [&](QPointF p) {
        const QPointF w = AnnotationGeometry::worldPoint(p, a);
        return layout.image.topLeft() + layout.contentScale * (w - content.topLeft());
    };
    QPainterPath out;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out.moveTo(toCanvas(e));
            break;
        case QPainterPath::LineToElement:
            out.lineTo(toCanvas(e));
            break;
        case QPainterPath::CurveToElement:
            // A cubic spans three elements, so the two data elements are consumed here and
            // skipped.
            out.cubicTo(toCanvas(e), toCanvas(outline.elementAt(i + 1)),
                        toCanvas(outline.elementAt(i + 2)));
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out;
}

void draw(QPainter &p, const QRectF &rect, const CanvasDocument &doc, const Scope &scope) {
    const std::vector<Annotation> list = spots(doc, scope);
    if (list.empty())
        return;
    double alpha = 0;
    // Spots at 0.3 and 0.8 give a 0.8 veil, and both holes are cleared fully.
    for (const Annotation &s : list)
        alpha = std::max(alpha, s.opacity);
    alpha = std::clamp(alpha, 0.0, 1.0);
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    {
        // On a separate layer, Clear erases only the veil, not the picture beneath.
        OffscreenLayer layer(p, rect);
        QPainter &lp = layer.painter();
        lp.setRenderHint(QPainter::Antialiasing);
        lp.fillRect(rect, QColor::fromRgbF(0, 0, 0, float(alpha)));
        lp.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const Annotation &s : list) {
            QPainterPath hole = holeCanvasPath(s, doc);
            hole.setFillRule(Qt::WindingFill);
            lp.fillPath(hole, Qt::black);
        }
        lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.restore();
}

} // namespace pictavo::SpotlightVeil
