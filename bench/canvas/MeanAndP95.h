#pragma once
// The mean and 95th percentile of a run's single timings, as the benchmark's counters.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace pictavo::bench {

inline void reportMeanAndP95(benchmark::State &state, std::vector<double> ms) {
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    state.counters["mean_ms"] = sum / double(ms.size());
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

} // namespace pictavo::bench
