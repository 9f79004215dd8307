/*
 * Places the handles of a box, finds the one under a point and works out the box or the edges that
 * dragging it changes. The handle number ties the methods together: the index order of handles is
 * what cropHandleHit returns and what the switches in resizedRect and cropEdges expect, so a
 * change of order has to be made in all of them. The magnifier test is separate and builds its
 * outline as a path.
 */
#include "document/transform/HandleGeometry.h"

#include "document/Annotation.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo {

std::array<QPointF, 8> HandleGeometry::handles(const QRectF &box) {
    // Normalizing first keeps handle 0 at the smallest x and y even when the box has a negative
    // width or height.
    const QRectF b = box.normalized();
    const double midX = (b.left() + b.right()) / 2;
    const double midY = (b.top() + b.bottom()) / 2;
    return {QPointF(b.left(), b.top()),    QPointF(b.right(), b.top()),
            QPointF(b.left(), b.bottom()), QPointF(b.right(), b.bottom()),
            QPointF(midX, b.top()),        QPointF(midX, b.bottom()),
            QPointF(b.left(), midY),       QPointF(b.right(), midY)};
}

QRectF HandleGeometry::resizedRect(const QRectF &box, int handle, QPointF point, double minSize) {
    const QRectF b = box.normalized();
    double minX = b.left(), minY = b.top(), maxX = b.right(), maxY = b.bottom();
    const double px = point.x();
    const double py = point.y();
    switch (handle) {
    case 0:
        minX = px;
        minY = py;
        break;
    case 1:
        maxX = px;
        minY = py;
        break;
    case 2:
        minX = px;
        maxY = py;
        break;
    case 3:
        maxX = px;
        maxY = py;
        break;
    case 4:
        minY = py;
        break;
    case 5:
        maxY = py;
        break;
    case 6:
        minX = px;
        break;
    case 7:
        maxX = px;
        break;
    default:
        break;
    }
    // The moved edge may have passed the fixed one, so the edges are sorted again. A box from x 0
    // to 10 with handle 7 dragged to x -4 gets left -4 and width 4. With handle 6 at x 9 and
    // minSize 5, left is 9 and the right edge shifts to 14.
    return QRectF(std::min(minX, maxX), std::min(minY, maxY),
                  std::max(std::abs(maxX - minX), minSize),
                  std::max(std::abs(maxY - minY), minSize));
}

std::array<QPointF, 4> HandleGeometry::rectCornerHandles(const QRectF &box) {
    const auto h = handles(box);
    // Relies on the corners being the first four handles.
    return {h[0], h[1], h[2], h[3]};
}

std::optional<int> HandleGeometry::cropHandleHit(QPointF point, const QRectF &box, double tol) {
    const auto h = handles(box);
    // The order decides overlaps: on a box small enough for several squares to hold the point, a
    // corner wins over an edge midpoint.
    for (int i = 0; i < 8; ++i)
        if (std::abs(h[i].x() - point.x()) <= tol && std::abs(h[i].y() - point.y()) <= tol)
            return i;
    return std::nullopt;
}

HandleGeometry::CropEdges HandleGeometry::cropEdges(int handle) {
    switch (handle) {
    case 0:
        // The flags are in the order left, right, top, bottom; corners set two of them, midpoints
        // one.
        return {true, false, true, false};
    case 1:
        return {false, true, true, false};
    case 2:
        return {true, false, false, true};
    case 3:
        return {false, true, false, true};
    case 4:
        return {false, false, true, false};
    case 5:
        return {false, false, false, true};
    case 6:
        return {true, false, false, false};
    default:
        return {false, true, false, false};
    }
}

bool HandleGeometry::magnifierScopeContains(const QRectF &box, const Annotation &a, QPointF point) {
    const QRectF b = box.normalized();
    QPainterPath shape;
    if (a.isSquare) {
        // Limits the radius to between zero and half the shorter side: a 40 by 20 box with
        // cornerRadius 15 gets 10.
        const double radius =
            std::min(std::min(b.width(), b.height()) / 2, std::max(a.cornerRadius, 0.0));
        shape.addRoundedRect(b, radius, radius);
    } else {
        shape.addEllipse(b);
    }
    return shape.contains(point);
}

} // namespace pictavo
