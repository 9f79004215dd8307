#pragma once

#include <QImage>

namespace pictavo {

// Resampling with a separable Lanczos-3 filter.
//
// Formula: along each axis, with s = output size / input size, output sample i sits at source
// coordinate c = (i + 0.5) / s − 0.5, and its value is Σ w_j·p_j / Σ w_j over the source samples
// j with |j − c| < 3·f, where f = max(1, 1/s) widens the filter when reducing and
// w_j = L((j − c) / f), L(x) = sinc(x)·sinc(x/3) for |x| < 3 (sinc(x) = sin πx / πx), else 0.
// Samples beyond the edge are left out (the weights of those inside are normalised again), as
// ImageMagick's resize does. Rows are filtered first, then columns, in floating point; each
// premultiplied channel (alpha included) is rounded, clamped to 0 … 255 and colour kept ≤ alpha.
// The output is ARGB32_Premultiplied (or the input's premultiplied working format).
class LanczosScale {
public:
    static QImage apply(const QImage &image, int width, int height);
};

} // namespace pictavo
