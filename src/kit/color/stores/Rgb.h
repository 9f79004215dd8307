#pragma once

#include <QColor>
#include <array>

namespace pictavo {

// Opaque sRGB red, green and blue, each 0...1: the form in which the kit stores, compares and
// prints colours.
using Rgb = std::array<double, 3>;

namespace RgbOps {

// A component brought into 0...1; NaN reads as 0, infinities as the nearer end.
double clampComponent(double v);

// The colour's sRGB red, green and blue, clamped as above (an extended-range colour keeps only
// its in-gamut part; alpha is dropped).
Rgb of(const QColor &color);

// The opaque colour of three sRGB components (clamped first).
QColor toColor(const Rgb &rgb);

// Whether every component differs from the other's by less than `tolerance`.
bool near(const Rgb &a, const Rgb &b, double tolerance);

} // namespace RgbOps

} // namespace pictavo
