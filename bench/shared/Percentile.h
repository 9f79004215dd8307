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

// The value at fraction `q` of `samples`, interpolated linearly between the two closest ranks
// (0.25 and 0.75 the quartiles); 0 for none.
inline double quantile(std::vector<double> samples, double q) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const double at = q * double(samples.size() - 1);
    const auto lo = std::size_t(at);
    const auto hi = std::min(lo + 1, samples.size() - 1);
    return samples[lo] + (samples[hi] - samples[lo]) * (at - double(lo));
}

// The sample whose rank is nearest to fraction `q` of the ranks; 0 for none.
inline double nearestRankQuantile(std::vector<double> samples, double q) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, std::size_t(q * double(samples.size() - 1) + 0.5))];
}

} // namespace pictavo::bench
