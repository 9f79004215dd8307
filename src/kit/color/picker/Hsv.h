#pragma once

#include "kit/color/stores/Rgb.h"

namespace pictavo {

// Hue (0...1, a full turn), saturation and brightness (value), each in double precision so that a
// colour survives the round trip through the picker's wheel.
struct Hsv {
    double hue = 0;
    double sat = 0;
    double bri = 1;
};

namespace HsvOps {

// The standard six-sector conversion; saturation 0 gives grey at the brightness.
Rgb toRgb(const Hsv &hsv);
// Its inverse; a grey keeps hue 0.
Hsv fromRgb(const Rgb &rgb);

} // namespace HsvOps

} // namespace pictavo
