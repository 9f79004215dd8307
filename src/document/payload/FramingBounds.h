#pragma once

#include <algorithm>
#include <cmath>

namespace pictavo::framingbounds {

// Lengths, offsets, alignments and angles of the card beyond this magnitude are absurd: no
// canvas is that large. The same bound as the coordinate limit of the document's coding.
inline constexpr double kLimit = 1e7;

// A framing number as the card geometry may use it: a non-finite value gives `fallback`, a
// finite one is kept within +-kLimit, so that no later projection or rasteriser sees NaN,
// infinities or numbers that overflow once multiplied by a canvas size.
inline double bounded(double value, double fallback) {
    return std::isfinite(value) ? std::clamp(value, -kLimit, kLimit) : fallback;
}

} // namespace pictavo::framingbounds
