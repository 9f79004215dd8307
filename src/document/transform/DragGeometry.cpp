/*
 * Answers the geometric questions of a pointer drag from plain values, keeping no state between
 * calls. Snapping compares each candidate with each guide, the Shift constraint chooses its rule
 * by tool through boxShaped, and the two hit-test helpers measure a point against a polygon or a
 * segment.
 */
#include "document/transform/DragGeometry.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

bool DragGeometry::boxShaped(Tool t) {
    if (ToolInfo::isShape(t))
        return true;
    switch (t) {
    case Tool::highlight:
    case Tool::blur:
    case Tool::spotlight:
    case Tool::magnifier:
    case Tool::crop:
    case Tool::object:
        return true;
    default:
        return false;
    }
}

std::optional<DragGeometry::Snap> DragGeometry::bestSnap(const std::vector<double> &candidates,
                                                         const std::vector<double> &guides,
                                                         double tol) {
    // Starts beyond the accepted distances, so the first pair within tol passes the strict
    // comparison. With tol 5, candidates 10 and 20 and guides 12 and 19, the pair 10/12 (delta 2)
    // is found first, then replaced by 20/19 (delta -1).
    double best = tol + 1;
    std::optional<Snap> found;
    for (double c : candidates)
        for (double g : guides) {
            const double e = g - c;
            if (std::abs(e) <= tol && std::abs(e) < std::abs(best)) {
                best = e;
                found = Snap{e, g};
            }
        }
    return found;
}

QPointF DragGeometry::constrained(QPointF point, QPointF from, bool shift, Tool tool) {
    if (!shift)
        return point;
    const double dx = point.x() - from.x();
    const double dy = point.y() - from.y();
    if (boxShaped(tool)) {
        // A drag of (30, -10) becomes (30, -30): the longer side is used on both axes, each
        // keeping its own direction.
        const double side = std::max(std::abs(dx), std::abs(dy));
        return from + QPointF(dx < 0 ? -side : side, dy < 0 ? -side : side);
    }
    switch (tool) {
    case Tool::arrow:
    case Tool::line:
    case Tool::leader:
    case Tool::curve: {
        constexpr double step = 0.7853981633974483; // 45 degrees
        const double length = std::hypot(dx, dy);
        // A drag of (10, 9) points at about 42 degrees, 0.93 steps, which rounds to one step of 45
        // degrees.
        const double angle = std::round(std::atan2(dy, dx) / step) * step;
        return from + length * QPointF(std::cos(angle), std::sin(angle));
    }
    default:
        return point;
    }
}

bool DragGeometry::pointInPolygon(QPointF point, const std::vector<QPointF> &polygon) {
    const std::size_t n = polygon.size();
    if (n < 3)
        return false;
    const double px = point.x();
    const double py = point.y();
    bool inside = false;
    // j trails i by one vertex and starts at the last, so the closing edge is tested too.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const QPointF &vi = polygon[i];
        const QPointF &vj = polygon[j];
        // The first test admits only edges with ends on different sides of py, so the division
        // below it never meets a horizontal edge, and a vertex exactly at py is not counted twice
        // where the outline passes through it.
        if ((py < vi.y()) != (py < vj.y()) &&
            px < vi.x() + (py - vi.y()) / (vj.y() - vi.y()) * (vj.x() - vi.x()))
            inside = !inside;
    }
    return inside;
}

double DragGeometry::distance(QPointF point, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double lengthSquared = ab.x() * ab.x() + ab.y() * ab.y();
    // Both ends coincide, so there is no direction to project on and the division below would be
    // by zero.
    if (lengthSquared == 0)
        return std::hypot(point.x() - a.x(), point.y() - a.y());
    // The projection's position along the segment, 0 at a and 1 at b. For a (0, 0), b (10, 0) and
    // point (13, 4) it is 1.3, clamped to 1, so the distance is 5.
    const double u = ((point.x() - a.x()) * ab.x() + (point.y() - a.y()) * ab.y()) / lengthSquared;
    // A NaN parameter clamps to the far end.
    const double clamped = std::isnan(u) ? 1.0 : std::clamp(u, 0.0, 1.0);
    const QPointF nearest = a + clamped * ab;
    return std::hypot(point.x() - nearest.x(), point.y() - nearest.y());
}

} // namespace pictavo
