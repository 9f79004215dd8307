#pragma once

#include <optional>
#include <vector>

namespace pictavo::SegmentMath {

// The segment under x on a control `width` wide with `count` equal segments: the integer part
// of x / (width / count), clamped to 0 … count − 1; none while the width is 0 or less.
std::optional<int> segmentAt(double x, double width, int count);

// The boundaries (1 … count − 1) that get a separator: all but the two edges of the selected
// segment.
std::vector<int> separators(int count, int selected);

// An index kept within 0 … count − 1 (0 with no segments).
int clampIndex(int index, int count);

} // namespace pictavo::SegmentMath
