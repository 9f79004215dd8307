/*
 * Halves the chord between a point's neighbours and caps its length by the adjacent segments.
 */
#include "foundation/geometry/CurveTangent.h"

#include <algorithm>

namespace pictavo {

Vec2 curveTangent(const Polygon &p, std::size_t i) {
    const std::size_t n = p.size();
    if (i >= n)
        return {0, 0};
    const Vec2 t = (p[std::min(i + 1, n - 1)] - p[i == 0 ? 0 : i - 1]) / 2;
    // A single point gives a zero t, and the p[1] read below would be out of range.
    if (n == 1)
        return t;
    double limit;
    if (i == 0)
        limit = distance(p[1], p[0]);
    else if (i == n - 1)
        limit = distance(p[n - 1], p[n - 2]);
    else
        limit = std::min(distance(p[i], p[i - 1]), distance(p[i + 1], p[i]));
    limit = std::max(limit, 1.0);
    const double len = t.length();
    // For x values 0, 10, 12 at i = 1, t is 6 and the limit 2, so the result is 2.
    return len > limit ? t * (limit / len) : t;
}

} // namespace pictavo
