#pragma once

#include <QImage>

namespace pictavo {

// Saturation, brightness and contrast of a premultiplied image.
//
// Formula, on the straight (un-premultiplied) colour c = (r, g, b) of each pixel, in the stored
// sRGB-encoded values 0 … 1 (not in linear light):
//   luma   = 0.2126 r + 0.7152 g + 0.0722 b
//   c      = luma + saturation × (c − luma)      (0 grey, 1 unchanged, above 1 more vivid)
//   c      = c + brightness                      (−1 … 1 shifts every channel)
//   c      = (c − 0.5) × contrast + 0.5          (around mid grey; 1 unchanged)
// then each channel is clamped to 0 … 1 and premultiplied again with the unchanged alpha.
// Grayscale8 input gives ARGB32_Premultiplied output; the other working formats are kept.
class ColorControls {
public:
    struct Params {
        double saturation = 1.0;
        double brightness = 0.0;
        double contrast = 1.0;
    };

    static QImage apply(const QImage &image, const Params &params);
};

} // namespace pictavo
