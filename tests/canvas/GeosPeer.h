#pragma once

// GEOS as the outside reference for outlines and hulls: shapes go in as Qt paths or point lists
// and come back as areas, so tests compare geometry without trusting our own code twice.

#include <QPainterPath>
#include <QPointF>
#include <vector>

namespace pictavo::test {

// Area of the intersection over the area of the union of the two filled shapes (1 = identical).
double intersectionOverUnion(const QPainterPath &a, const QPainterPath &b);

// `shape` grown (positive) or shrunk (negative) by `distance` with mitred joins (limit 10), as
// GEOS buffers it, given back as a path.
QPainterPath geosBuffer(const QPainterPath &shape, double distance);

// GEOS's convex hull of the points as a ring (first point not repeated), and its area.
struct GeosHull {
    std::vector<QPointF> ring;
    double area = 0;
};
GeosHull geosConvexHull(const std::vector<QPointF> &points);

} // namespace pictavo::test
