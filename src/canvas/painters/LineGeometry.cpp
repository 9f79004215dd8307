/*
 * Turns a line annotation into paths: body() gets the silhouette polygons and joins them through
 * polygonPath(), and outlineRing() widens such a path by stroking it.
 */
#include "canvas/painters/LineGeometry.h"

#include "canvas/painters/PaintStep.h"
#include "document/Annotation.h"
#include "document/geometry/LineCentre.h"

namespace pictavo::LineGeometry {

Body body(const Annotation &a, const std::vector<Annotation> *annotations,
          std::optional<std::size_t> index) {
    // An index has no meaning without the list it points into, so it is dropped when there is
    // none.
    Body b{lineSilhouette(a, annotations, annotations ? index : std::nullopt), {}};
    if (!b.silhouette.fill.empty())
        b.path = polygonPath(b.silhouette.fill,
                             b.silhouette.nonZero ? Qt::WindingFill : Qt::OddEvenFill);
    return b;
}

QPainterPath polygonPath(const PolygonSet &polygons, Qt::FillRule rule) {
    QPainterPath path;
    for (const Polygon &poly : polygons) {
        if (poly.size() < 3)
            continue;
        path.moveTo(poly[0].x, poly[0].y);
        for (std::size_t i = 1; i < poly.size(); ++i)
            path.lineTo(poly[i].x, poly[i].y);
        path.closeSubpath();
    }
    path.setFillRule(rule);
    return path;
}

QPainterPath outlineRing(const QPainterPath &body, double outlineWidth) {
    // A stroke is centred on its path, so half of it falls inside: growing the body by 3 takes a
    // stroke 6 wide.
    return strokedOutline(body, 2 * outlineWidth, Qt::RoundCap);
}

std::vector<QPointF> curveThroughPoints(const Annotation &a) {
    std::vector<QPointF> out{a.start};
    for (const Vec2 &v : LineCentre::curveControls(a))
        out.emplace_back(v.x, v.y);
    out.push_back(a.end);
    return out;
}

} // namespace pictavo::LineGeometry
