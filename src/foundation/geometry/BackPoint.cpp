/*
 * Sums segment lengths inward from one end until the wanted length is reached.
 */
#include "foundation/geometry/BackPoint.h"

namespace pictavo {

std::optional<Vec2> backPoint(bool fromEnd, const Polygon &s, double wanted) {
    const std::size_t n = s.size();
    if (n == 0)
        return std::nullopt;
    // Counts k from the chosen end: with three samples and fromEnd, at(0) is s[2].
    auto at = [&](std::size_t k) { return fromEnd ? s[n - 1 - k] : s[k]; };
    double sum = 0;
    for (std::size_t k = 1; k < n; ++k) {
        sum += distance(at(k), at(k - 1));
        if (sum >= wanted)
            return at(k);
    }
    return at(n - 1);
}

} // namespace pictavo
