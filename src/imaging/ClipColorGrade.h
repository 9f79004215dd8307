#pragma once

#include <QImage>
#include <array>
#include <vector>

namespace pictavo {

// Colour grading of one image: tone curve, then brightness, contrast and saturation, then
// colour temperature, in that fixed order.
//
// Formula, on straight (un-premultiplied) sRGB-encoded values 0 … 1:
//   curve        each channel through the tone curve's table (curveLUT, 256 entries: the same
//                monotone cubic the curve editor draws, so a lone point is the identity),
//                cached per curve (the cache is emptied whole when it passes 32 curves)
//   controls     ColorControls (luma mix for saturation, added brightness, contrast about 0.5)
//   temperature  the white of a black body at N = 6500 − 2500 × temperature kelvin is mapped to
//                the white at 6500 K: each channel is multiplied by white6500[c] / whiteN[c]
//                (Tanner Helland's fit of the black-body colour), the gains divided by their
//                luma so overall brightness stays
// then clamped to 0 … 1 and premultiplied again. Neutral parameters return the input itself.
namespace ClipColorGrade {

struct Params {
    double brightness = 0;
    double contrast = 1;
    double saturation = 1;
    double temperature = 0;
    std::vector<std::vector<double>> curve; // [x, y] points, 0 … 1
};

// Brightness 0, contrast 1, saturation 1, temperature 0 and no curve points, exactly.
bool isNeutral(const Params &params);

QImage apply(const QImage &image, const Params &params);

// The temperature step's per-channel gains (red, green, blue), luma-normalised; all 1 at 0.
std::array<double, 3> temperatureGains(double temperature);

// Curves built since the process started (tests see the cache working).
int curveTablesBuilt();

} // namespace ClipColorGrade
} // namespace pictavo
