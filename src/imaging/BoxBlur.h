#pragma once

#include "imaging/EdgeMode.h"

#include <QImage>

namespace pictavo {

// Box blur of a premultiplied image.
//
// Formula: r = the radius rounded to whole pixels; every channel of the premultiplied pixels
// becomes the mean of the (2r + 1) × (2r + 1) square centred on the pixel. Beyond the edge the
// image is clear or repeated (EdgeMode). The output has the input's size and format; r = 0
// (radius below 0.5, or not finite) returns the image unchanged; r is at most maxRadius.
class BoxBlur {
public:
    static constexpr int maxRadius = 1000;

    static QImage apply(const QImage &image, double radius, EdgeMode edge = EdgeMode::transparent);
};

} // namespace pictavo
