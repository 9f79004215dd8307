/*
 * Turns the parameter vectors into floats once, then computes each output channel through
 * mapStraight as a dot product plus its bias.
 */
#include "imaging/ColorMatrix.h"

#include "imaging/PixelMat.h"

namespace pictavo {

namespace {

// A non-finite entry takes the fallback; apply passes 0, so its term drops out instead of
// returning to the identity.
std::array<float, 4> floats(const ColorMatrix::Vector &v, double fallback) {
    return {float(imaging::finiteOr(v[0], fallback)), float(imaging::finiteOr(v[1], fallback)),
            float(imaging::finiteOr(v[2], fallback)), float(imaging::finiteOr(v[3], fallback))};
}

} // namespace

QImage ColorMatrix::apply(const QImage &image, const Params &params) {
    const auto r = floats(params.r, 0), g = floats(params.g, 0), b = floats(params.b, 0),
               a = floats(params.a, 0), bias = floats(params.bias, 0);
    auto dot = [](const std::array<float, 4> &v, imaging::Straight c) {
        return v[0] * c.r + v[1] * c.g + v[2] * c.b + v[3] * c.a;
    };
    return imaging::mapStraight(image, [=](imaging::Straight c) {
        // All four results read the unmodified c, so the new alpha does not feed into the colours.
        return imaging::Straight{dot(r, c) + bias[0], dot(g, c) + bias[1], dot(b, c) + bias[2],
                                 dot(a, c) + bias[3]};
    });
}

} // namespace pictavo
