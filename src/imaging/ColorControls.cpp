/*
 * Converts the three controls to floats once, then lets mapStraight run a per-pixel function whose
 * channels all share one luma.
 */
#include "imaging/ColorControls.h"

#include "imaging/PixelMat.h"

namespace pictavo {

QImage ColorControls::apply(const QImage &image, const Params &params) {
    const float sat = float(imaging::finiteOr(params.saturation, 1.0));
    const float bright = float(imaging::finiteOr(params.brightness, 0.0));
    const float con = float(imaging::finiteOr(params.contrast, 1.0));
    return imaging::mapStraight(image, [=](imaging::Straight c) {
        const float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
        auto channel = [&](float v) {
            v = luma + sat * (v - luma);
            // Nothing is clamped between steps, so 0.9 brightened by 0.3 to 1.2 still returns to
            // 0.85 at contrast 0.5.
            v += bright;
            return (v - 0.5f) * con + 0.5f;
        };
        return imaging::Straight{channel(c.r), channel(c.g), channel(c.b), c.a};
    });
}

} // namespace pictavo
