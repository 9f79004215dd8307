#pragma once

#include "imaging/EdgeMode.h"

#include <QImage>

namespace pictavo {

// Gaussian blur of a premultiplied image.
//
// Formula: each channel of the premultiplied pixels (alpha included) is convolved with the
// separable kernel g(x) = exp(−x² / 2σ²) / Σ, sampled at whole pixel offsets −k … k with
// k = ⌈4σ⌉ and normalised to sum 1. The radius parameter *is* σ (the standard deviation), the
// convention of the image-filter radius the canvas passes around, and of ImageMagick's
// `-blur 0xσ`. Beyond the edge the image is clear (EdgeMode::transparent: the blur fades out
// at the border, as an unclamped filter cropped back to its input) or the edge pixels repeat
// (EdgeMode::extend: the image is clamped to its extent first, so borders do not darken).
// The output has the input's size and format.
//
// σ ≤ 0.1 (or not finite) returns the image unchanged; σ above maxSigma is taken as maxSigma.
// For σ above exactSigmaLimit the image is reduced by the integer factor f = max(2, ⌊σ / 8⌋) with
// area averaging, blurred at σ' = sqrt(σ² − (f² − 1)/12 − f²/6) / f and enlarged back with linear
// interpolation: the reduction's box (variance (f² − 1)/12) and the enlargement's tent
// (variance f²/6) are taken out of σ', so the whole stays a blur of standard deviation σ while
// the cost no longer grows with σ.
class GaussianBlur {
public:
    static constexpr double maxSigma = 1000.0;
    static constexpr double exactSigmaLimit = 16.0;

    static QImage apply(const QImage &image, double sigma, EdgeMode edge = EdgeMode::transparent);
};

} // namespace pictavo
