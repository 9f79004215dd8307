/*
 * Inverts un-premultiplied colour, because 1 minus a premultiplied channel could exceed the
 * pixel's alpha.
 */
#include "imaging/ColorInvert.h"

#include "imaging/PixelMat.h"

namespace pictavo {

QImage ColorInvert::apply(const QImage &image) {
    return imaging::mapStraight(image, [](imaging::Straight c) {
        return imaging::Straight{1.0f - c.r, 1.0f - c.g, 1.0f - c.b, c.a};
    });
}

} // namespace pictavo
