/*
 * Carries colours between QColor and the plain triple, clamping on the way, and compares triples.
 */
#include "kit/color/stores/Rgb.h"

#include <algorithm>
#include <cmath>

namespace pictavo::RgbOps {

double clampComponent(double v) {
    // std::clamp would pass NaN through, as its comparisons are all false.
    if (std::isnan(v))
        return 0;
    return std::clamp(v, 0.0, 1.0);
}

Rgb of(const QColor &color) {
    if (!color.isValid())
        return {0, 0, 0};
    if (color.spec() == QColor::ExtendedRgb)
        return {clampComponent(color.redF()), clampComponent(color.greenF()),
                clampComponent(color.blueF())};
    // The 16-bit components in double precision: a colour of whole bytes k gives exactly k/255.
    const QRgba64 c = color.toRgb().rgba64();
    // Byte 128 is held as 128 × 257 = 32896, and 32896 / 65535 is 128/255.
    return {c.red() / 65535.0, c.green() / 65535.0, c.blue() / 65535.0};
}

QColor toColor(const Rgb &rgb) {
    return QColor::fromRgbF(float(clampComponent(rgb[0])), float(clampComponent(rgb[1])),
                            float(clampComponent(rgb[2])), 1.0f);
}

bool near(const Rgb &a, const Rgb &b, double tolerance) {
    // Written as a negated "less than" so that a NaN difference counts as not near.
    for (int i = 0; i < 3; ++i)
        if (!(std::abs(a[i] - b[i]) < tolerance))
            return false;
    return true;
}

} // namespace pictavo::RgbOps
