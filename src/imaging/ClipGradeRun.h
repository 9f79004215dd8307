#pragma once

// The clip grade's pass over a run of opaque pixels (every pixel of a movie frame): the curve as
// a table, the colour controls and the temperature's gains as float arithmetic, each step
// rounded to 8 bits as a pass of its own would be. Internal to ClipColorGrade.

#include <QRgb>
#include <array>

namespace pictavo::imaging {

struct OpaqueGrade {
    // A byte through the tone curve, read as the straight value 0 … 1 the controls work on.
    alignas(32) std::array<float, 256> level{};
    // The colour controls (ColorControls' formula, in its float order).
    float saturation = 1, brightness = 0, contrast = 1;
    // The temperature step: each channel's 8-bit value times its gain (red, green, blue),
    // rounded to 8 bits again; without a temperature the values go in as they are.
    bool hasTemperature = false;
    std::array<float, 3> gain{1, 1, 1};
};

// Grades in[0 … n) into out[0 … n) as opaque pixels; false when some pixel was not opaque (its
// place in `out` then holds nothing of use: the caller grades it the general way). Vector code
// eight pixels at a time where the processor has AVX2 (and setAvxAllowed has not turned it off),
// the same arithmetic in plain code elsewhere: both give the same bytes.
bool gradeOpaqueRun(const QRgb *in, QRgb *out, int n, const OpaqueGrade &grade);

} // namespace pictavo::imaging
