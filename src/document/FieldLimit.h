#pragma once

namespace pictavo::fieldcoding {

// Bounds a number must keep on reading, so that no later stage allocates or loops over absurd
// sizes. Inside lists and optionals the bound applies to every element; points are always
// bounded by the coordinate limit.
enum class Limit {
    none,
    length, // doubles: |value| <= coding::kCoordinateLimit
    count,  // doubles and integers: |value| <= kCountLimit (star points, polygon sides...)
};
inline constexpr double kCountLimit = 10000;

} // namespace pictavo::fieldcoding
