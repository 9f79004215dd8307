#pragma once

#include <utility>
#include <vector>

namespace pictavo::removedranges {

// A removed source range, (start, end) in seconds.
using Range = std::pair<double, double>;

// Two ranges closer than this (seconds) count as touching and merge into one.
constexpr double mergeGap = 0.001;

// The entries of exactly two finite numbers, as ranges with the smaller time first; anything
// else (a short entry, a number that is no number) is left out.
std::vector<Range> pairs(const std::vector<std::vector<double>> &entries);

// The ranges sorted by start and merged in order: a range starting at most mergeGap after the
// end of the range before it extends that range to the larger end.
std::vector<Range> merged(std::vector<Range> ranges);

// Seconds of trimIn … trimOut left once the ranges are cut out, at least 0.01. The ranges are
// merged first, so time that two ranges from a file share is taken away once, not twice.
double keptLength(double trimIn, double trimOut, const std::vector<Range> &ranges);

} // namespace pictavo::removedranges
