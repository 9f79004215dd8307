#pragma once

#include "foundation/geometry/Vec2.h"

#include <optional>

namespace pictavo {

// Where a head's direction is taken from: walking inward from the first sample (or the last when
// fromEnd) and summing segment lengths, the first sample at which the sum reaches `distance`;
// the far end when the polyline is shorter; the only sample of a one-point list. No
// interpolation between samples. Nothing for an empty list.
std::optional<Vec2> backPoint(bool fromEnd, const Polygon &samples, double distance);

} // namespace pictavo
