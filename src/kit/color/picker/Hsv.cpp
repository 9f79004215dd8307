/*
 * Converts between RGB and hue, saturation and brightness, with hue as a fraction of a turn.
 */
#include "kit/color/picker/Hsv.h"

#include <algorithm>
#include <cmath>

namespace pictavo::HsvOps {

Rgb toRgb(const Hsv &hsv) {
    const double v = hsv.bri;
    const double s = hsv.sat;
    if (s <= 0)
        return {v, v, v};
    double h = std::fmod(hsv.hue, 1.0);
    if (h < 0)
        h += 1;
    h *= 6;
    // Adding 1 to a tiny negative hue can round to a full turn, giving 6 here. The cap then yields
    // sector 5 with f = 1, the same colour as hue 0.
    const int sector = std::min(int(h), 5);
    const double f = h - sector;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    // Hue 0.25 at full saturation and brightness gives sector 1 and f = 0.5, so {0.5, 1, 0}.
    switch (sector) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

Hsv fromRgb(const Rgb &rgb) {
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double d = mx - mn;
    Hsv out;
    out.bri = mx;
    out.sat = mx > 0 ? d / mx : 0;
    // A grey leaves here, before the divisions by d.
    if (d <= 0)
        return out;
    double h;
    if (mx == r)
        h = (g - b) / d;
    else if (mx == g)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    h /= 6;
    // {1, 0, 0.5} gives -0.5 / 6, about -0.083, which wraps to 0.917.
    if (h < 0)
        h += 1;
    out.hue = h;
    return out;
}

} // namespace pictavo::HsvOps
