/*
 * Plain index arithmetic for a row of equal segments, with no widget and no state.
 */
#include "kit/choosers/SegmentMath.h"

#include <algorithm>
#include <cmath>

namespace pictavo::SegmentMath {

std::optional<int> segmentAt(double x, double width, int count) {
    // The negated comparison also turns away a width that is NaN, which width <= 0 would let
    // through.
    if (!(width > 0) || count < 1 || !std::isfinite(x))
        return std::nullopt;
    const double idx = std::trunc(x / (width / count));
    return int(std::clamp(idx, 0.0, double(count - 1)));
}

std::vector<int> separators(int count, int selected) {
    std::vector<int> out;
    for (int i = 1; i < count; ++i)
        if (i != selected && i != selected + 1)
            out.push_back(i);
    return out;
}

int clampIndex(int index, int count) {
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

} // namespace pictavo::SegmentMath
