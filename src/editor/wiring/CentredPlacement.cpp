/*
 * Centres an item, then clamps it; the inner max keeps the clamp's bounds ordered.
 */
#include "editor/wiring/CentredPlacement.h"

#include <algorithm>

namespace pictavo {

double centredWithin(double barWidth, double lo, double hi, double width) {
    const double centred = (barWidth - width) / 2;
    return std::clamp(centred, lo, std::max(lo, hi - width));
}

} // namespace pictavo
