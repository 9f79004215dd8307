/*
 * Adds up a cell's width: a 40.3-wide title with two dots gives ⌈40.3 + 23⌉ + 22 = 86.
 */
#include "kit/tabs/TabCellMetrics.h"

#include <cmath>

namespace pictavo::TabCellMetrics {

int width(double titleWidth, int dots) {
    const double d = dots > 0 ? 9.0 * dots + 5 : 0;
    return int(std::ceil(titleWidth + d)) + 22;
}

} // namespace pictavo::TabCellMetrics
