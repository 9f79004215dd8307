#pragma once

#include <QColor>
#include <QImage>

namespace pictavo {

// False colour: the image's luminance mapped onto a ramp of two colours.
//
// Formula: L = 0.2126 r + 0.7152 g + 0.0722 b of the straight colour (sRGB-encoded values);
// the result is color0 + L × (color1 − color0), componentwise on the straight sRGB components
// and alpha of the two colours, with its alpha further multiplied by the pixel's alpha (so the
// image's transparency carries over). Dark pixels take color0, light pixels color1.
class FalseColor {
public:
    static QImage apply(const QImage &image, const QColor &color0, const QColor &color1);
};

} // namespace pictavo
