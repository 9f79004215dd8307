/*
 * Places points at equal angles around a circle; the first is not repeated, so the closing edge is
 * implied.
 */
#include "foundation/geometry/PolyFlatten.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo {

int PolyFlatten::circleSegments(double radius) {
    const double n = std::round(1.6 * radius) + 8;
    if (!(n >= 16)) // also catches NaN
        return 16;
    // Capped before the cast, as a huge double would not fit int: radius 100 gives 168, then 96.
    return static_cast<int>(std::min(n, 96.0));
}

Polygon PolyFlatten::circle(Vec2 centre, double radius, bool ccw) {
    const int n = circleSegments(radius);
    Polygon out;
    out.reserve(n);
    const double sign = ccw ? 1.0 : -1.0;
    for (int i = 0; i < n; ++i) {
        const double a = sign * 2 * std::numbers::pi * i / n;
        out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return out;
}

} // namespace pictavo
