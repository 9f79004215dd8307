/*
 * Walks contours edge by edge for area, winding and distance. Each walk starts with the last point
 * as the previous one, so the closing edge is covered without a case of its own.
 */
#include "foundation/geometry/Geo.h"

#include <algorithm>
#include <limits>

namespace pictavo {

double Geo::signedArea(const Polygon &contour) {
    if (contour.size() < 3)
        return 0;
    double sum = 0;
    Vec2 prev = contour.back();
    for (const Vec2 &cur : contour) {
        sum += prev.x * cur.y - cur.x * prev.y;
        prev = cur;
    }
    return sum / 2;
}

int Geo::winding(const PolygonSet &contours, Vec2 p) {
    int w = 0;
    for (const Polygon &c : contours) {
        if (c.size() < 3)
            continue;
        Vec2 p0 = c.back();
        for (const Vec2 &p1 : c) {
            // A cross product: positive when p lies left of the edge p0 to p1 in a y-up frame,
            // zero when it is on the edge's line, which then counts for neither direction.
            const double side = (p.y - p0.y) * (p1.x - p0.x) - (p.x - p0.x) * (p1.y - p0.y);
            if (p0.y <= p.y) {
                if (p1.y > p.y && side > 0)
                    ++w;
            } else if (p1.y <= p.y && side < 0) {
                --w;
            }
            p0 = p1;
        }
    }
    return w;
}

bool Geo::contains(const PolygonSet &contours, Vec2 point) {
    return winding(contours, point) != 0;
}

double Geo::distToContours(const PolygonSet &contours, Vec2 p) {
    double best = std::numeric_limits<double>::max();
    for (const Polygon &c : contours) {
        if (c.size() < 2)
            continue;
        Vec2 a = c.back();
        for (const Vec2 &b : c) {
            const Vec2 d = b - a;
            const double len2 = d.lengthSquared();
            // The nearest point's place along the edge, clamped to its ends. Two equal points in a
            // row have no length, and t = 0 then measures to a instead of dividing by zero.
            const double t = len2 > 0 ? std::clamp(dot(p - a, d) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, distance(p, a + d * t));
            a = b;
        }
    }
    return best;
}

} // namespace pictavo
