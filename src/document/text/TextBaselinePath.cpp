/*
 * Turns a polyline into a lookup from distance to position and direction: the constructor sums the
 * segment lengths once, and frame() bisects that table.
 */
#include "document/text/TextBaselinePath.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

TextBaselinePath::TextBaselinePath(std::vector<QPointF> pts) : points(std::move(pts)) {
    cumulative.reserve(points.size());
    double sum = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            sum += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
        cumulative.push_back(sum);
    }
    total = points.size() >= 2 ? sum : 0;
}

TextBaselinePath::Frame TextBaselinePath::frame(double distance) const {
    if (points.size() < 2 || !(total > 1e-6))
        return {points.empty() ? QPointF() : points.front(), QPointF(1, 0)};
    // std::clamp would pass a NaN through, so it is replaced first.
    const double d = std::clamp(std::isnan(distance) ? 0.0 : distance, 0.0, total);
    // Bisection for the segment [lo, lo + 1] whose cumulative lengths enclose d.
    std::size_t lo = 0, hi = points.size() - 1;
    // With cumulative lengths 0, 3, 7 and d = 5, lo ends at 1 and u below is 0.5.
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (cumulative[mid] <= d)
            lo = mid;
        else
            hi = mid;
    }
    const QPointF a = points[lo], b = points[hi];
    const double segment = cumulative[hi] - cumulative[lo];
    // The floor avoids dividing by the zero length of a repeated point.
    const double u = (d - cumulative[lo]) / std::max(segment, 1e-6);
    const QPointF delta = b - a;
    const double len = std::max(std::hypot(delta.x(), delta.y()), 1e-6);
    return {a + delta * u, delta / len};
}

} // namespace pictavo
