#pragma once

namespace pictavo::TabCellMetrics {

// A tab cell's width for a title `titleWidth` wide (in its selected font) with `dots` colour
// dots: ⌈title + dots⌉ + 22, where the dots take 9 each plus 5 while there are any.
int width(double titleWidth, int dots);

inline constexpr int height = 26;

} // namespace pictavo::TabCellMetrics
