#pragma once

#include <QImage>

namespace pictavo {

// Colour inversion of a premultiplied image.
//
// Formula: on the straight colour, (r, g, b) → (1 − r, 1 − g, 1 − b); alpha unchanged, then
// premultiplied again (a transparent pixel stays transparent). Grayscale8 input gives
// ARGB32_Premultiplied output.
class ColorInvert {
public:
    static QImage apply(const QImage &image);
};

} // namespace pictavo
