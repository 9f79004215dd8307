/*
 * Recolours an image by passing mapStraight a per-pixel function that blends between two end
 * colours, both converted to RGB once beforehand.
 */
#include "imaging/FalseColor.h"

#include "imaging/PixelMat.h"

namespace pictavo {

QImage FalseColor::apply(const QImage &image, const QColor &color0, const QColor &color1) {
    const QColor c0 = color0.toRgb(), c1 = color1.toRgb();
    const imaging::Straight a{float(c0.redF()), float(c0.greenF()), float(c0.blueF()),
                              float(c0.alphaF())};
    const imaging::Straight b{float(c1.redF()), float(c1.greenF()), float(c1.blueF()),
                              float(c1.alphaF())};
    return imaging::mapStraight(image, [=](imaging::Straight c) {
        // The clamp keeps the blend between the two ends even if rounding carries the weighted sum
        // slightly past 1.
        const float l = std::clamp(0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b, 0.0f, 1.0f);
        return imaging::Straight{a.r + l * (b.r - a.r), a.g + l * (b.g - a.g),
                                 a.b + l * (b.b - a.b), (a.a + l * (b.a - a.a)) * c.a};
    });
}

} // namespace pictavo
