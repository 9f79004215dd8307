#pragma once

#include <QPointF>
#include <QRectF>
#include <array>
#include <optional>

namespace pictavo {

struct Annotation;

// The eight handles of a box and what dragging them does. Handle numbers: 0 (minX, minY),
// 1 (maxX, minY), 2 (minX, maxY), 3 (maxX, maxY), 4 (midX, minY), 5 (midX, maxY),
// 6 (minX, midY), 7 (maxX, midY); y grows downwards, so minY is the top.
struct HandleGeometry {
    // Which edges of a crop box a handle moves.
    struct CropEdges {
        bool l = false;
        bool r = false;
        bool t = false;
        bool b = false;
        friend bool operator==(const CropEdges &, const CropEdges &) = default;
    };

    // The eight handle points in handle order.
    static std::array<QPointF, 8> handles(const QRectF &box);
    // The box after dragging `handle` to `point`; a handle dragged across the opposite edge
    // flips the box; each side is at least `minSize` (growing from the smaller edge). Handles
    // outside 0...7 change nothing.
    static QRectF resizedRect(const QRectF &box, int handle, QPointF point, double minSize);
    // (minX, minY), (maxX, minY), (minX, maxY), (maxX, maxY).
    static std::array<QPointF, 4> rectCornerHandles(const QRectF &box);
    // The first handle whose square of half-side `tol` holds the point.
    static std::optional<int> cropHandleHit(QPointF point, const QRectF &box, double tol);
    static CropEdges cropEdges(int handle);
    // Whether the point lies in the magnifier's visible shape in `box`: a rounded square when
    // the annotation's isSquare is set, else the inscribed ellipse.
    static bool magnifierScopeContains(const QRectF &box, const Annotation &a, QPointF point);
};

} // namespace pictavo
