#pragma once

#include "foundation/geometry/Vec2.h"

#include <cstddef>

namespace pictavo {

// Tangent of the Hermite curve through `points` at index i: half the chord between the two
// neighbours (clamped at the ends), shortened to the shorter adjacent segment but never below 1,
// so the curve does not overshoot next to short segments. Zero for an index outside the list.
Vec2 curveTangent(const Polygon &points, std::size_t i);

} // namespace pictavo
