#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pictavo::bench {

// The sample at fraction `p` (0.5 the median, 0.95 the p95) of `samples`, by rank; 0 for none.
inline double percentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, std::size_t(double(samples.size()) * p))];
}

} // namespace pictavo::bench
