#pragma once

#include "foundation/geometry/Vec2.h"

#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

namespace pictavo {

// The smallest axis-aligned box holding a set of points, kept as its exact extremes (a QRectF
// stores a width, and its right edge is then recomputed with rounding). A coordinate that is
// not a number is passed over on its own axis; `of` gives none when no point leaves both axes a
// value, so an empty list never becomes a box at the origin.
struct BoundingBox {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    static std::optional<BoundingBox> of(std::span<const QPointF> points);
    static std::optional<BoundingBox> of(std::span<const Vec2> points);
    static std::optional<BoundingBox> of(const PolygonSet &contours);

    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
    QPointF topLeft() const { return {minX, minY}; }
    QPointF bottomRight() const { return {maxX, maxY}; }
    QRectF rect() const { return QRectF(minX, minY, width(), height()); }
};

// The rectangle two corners span, in either order.
inline QRectF spanned(QPointF a, QPointF b) {
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()),
                  std::abs(b.y() - a.y()));
}

} // namespace pictavo
