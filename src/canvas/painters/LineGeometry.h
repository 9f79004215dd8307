#pragma once

#include "document/geometry/LineSilhouette.h"

#include <QPainterPath>
#include <QPointF>
#include <cstddef>
#include <optional>
#include <vector>

namespace pictavo {

struct Annotation;

// The geometry of the lines (arrow, line, leader, curve) that the line painter and the SVG
// writer share, so that the canvas and an exported file draw the same body and ring.
namespace LineGeometry {

// A line's silhouette and the body path filled from it, built once per paint. `annotations`
// and `index` place the line among the others it may jump; none draws it alone.
struct Body {
    LineSilhouette silhouette;
    QPainterPath path; // empty when the silhouette is
};
Body body(const Annotation &a, const std::vector<Annotation> *annotations,
          std::optional<std::size_t> index);

// One path of the polygons with three points or more, each closed.
QPainterPath polygonPath(const PolygonSet &polygons, Qt::FillRule rule);

// The outline ring's area around a body: the body grown by `outlineWidth` on every side, round
// at the ends, filled non-zero. Empty for a width that draws nothing.
QPainterPath outlineRing(const QPainterPath &body, double outlineWidth);

// start, the curve's control points, end.
std::vector<QPointF> curveThroughPoints(const Annotation &a);

} // namespace LineGeometry
} // namespace pictavo
