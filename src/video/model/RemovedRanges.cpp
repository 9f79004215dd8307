/*
 * Normalises removed ranges and measures what they leave of a trim. keptLength() calls merged()
 * itself but not pairs(), so its ranges must already run from the smaller to the larger time.
 */
#include "video/model/RemovedRanges.h"

#include <algorithm>
#include <cmath>

namespace pictavo::removedranges {

std::vector<Range> pairs(const std::vector<std::vector<double>> &entries) {
    std::vector<Range> out;
    for (const auto &e : entries)
        if (e.size() == 2 && std::isfinite(e[0]) && std::isfinite(e[1]))
            out.emplace_back(std::min(e[0], e[1]), std::max(e[0], e[1]));
    return out;
}

std::vector<Range> merged(std::vector<Range> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const Range &a, const Range &b) { return a.first < b.first; });
    std::vector<Range> out;
    for (const Range &r : ranges) {
        // After the sort, comparing with the last result is enough. (1, 3), (2, 2.5), (3.0005, 4)
        // become (1, 4): the second must not pull the end back to 2.5, and the third starts within
        // mergeGap of 3.
        if (!out.empty() && r.first <= out.back().second + mergeGap)
            out.back().second = std::max(out.back().second, r.second);
        else
            out.push_back(r);
    }
    return out;
}

double keptLength(double trimIn, double trimOut, const std::vector<Range> &ranges) {
    double kept = std::max(trimOut - trimIn, 0.01);
    for (const auto &[a, b] : merged(ranges)) {
        const double overlap = std::min(trimOut, b) - std::max(trimIn, a);
        // A range outside the trim gives a negative overlap, which would add time: trim 0 to 10
        // with (12, 15) gives 10 - 12 = -2.
        if (overlap >= 0)
            kept -= overlap;
    }
    return std::max(kept, 0.01);
}

} // namespace pictavo::removedranges
