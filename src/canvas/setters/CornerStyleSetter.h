#pragma once

#include "document/Tool.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

class SelectionStyle;

namespace CornerStyleSetter {

// Whether an annotation's corners can be shaped one by one (rect, highlight, counter, text,
// callout, spotlight, magnifier).
bool takesCornerStyles(Tool tool);

// The style (1 round out, 2 scooped, 3 bevelled; negative: unchanged) and radius (negative:
// unchanged) of corner `corner` (negative: all four; above 3 counts as 3) of the annotations at
// `indices` (none: the selection), as one undo step. Annotations that have no per-corner values
// yet start from round corners of their uniform radius; texts keep their styles. With all four
// corners given a radius, the uniform radius follows, and the next annotation's too while
// nothing is selected. Nothing happens, not even an undo step, when no target takes corners.
void setLiveCornerStyle(SelectionStyle &s, std::int64_t corner, std::int64_t style, double radius,
                        const std::optional<std::vector<std::int64_t>> &indices);

} // namespace CornerStyleSetter
} // namespace pictavo
