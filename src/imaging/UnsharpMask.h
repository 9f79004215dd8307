#pragma once

#include <QImage>

namespace pictavo {

// Unsharp masking.
//
// Formula: out = in + amount·(in − G_σ(in)) on each premultiplied colour channel, with G_σ the
// Gaussian blur of GaussianBlur (σ is the radius, edges extended); the result is rounded and
// clamped to 0 … alpha, and alpha is kept. No threshold. amount ≤ 0 (or not finite) or σ ≤ 0
// returns the image unchanged.
class UnsharpMask {
public:
    static QImage apply(const QImage &image, double sigma, double amount);
};

} // namespace pictavo
