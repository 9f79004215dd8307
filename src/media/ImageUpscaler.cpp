/*
 * Turns a scale factor into whole output sides, resamples the picture to them and sharpens the
 * result when asked. The overload for encoded bytes hands the QImage one to throughPng, so both
 * keep the same limits.
 */
#include "media/ImageUpscaler.h"

#include "imaging/LanczosScale.h"
#include "imaging/UnsharpMask.h"
#include "media/PngRoundTrip.h"

#include <algorithm>
#include <cmath>

namespace pictavo::ImageUpscaler {

namespace {

// Past this many output pixels (a 16384² picture) the enlargement is refused rather than
// allocated.
constexpr double kMaxOutputPixels = 16384.0 * 16384.0;

} // namespace

double clampedScale(double scale) {
    if (std::isnan(scale))
        return 1.0;
    return std::max(1.0, std::min(scale, maxScale));
}

int scaledSide(int side, double scale) {
    // The factor is clamped first, so a side never shrinks: 1001 at 1.5 gives 1501.5 and so 1502,
    // while at 0.5 it stays 1001.
    return int(std::round(double(side) * clampedScale(scale)));
}

std::optional<QImage> upscale(const QImage &image, double scale, double sharpen) {
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    const int w = scaledSide(image.width(), scale);
    const int h = scaledSide(image.height(), scale);
    // Multiplied as doubles because the product of two int sides can overflow; 2048 × 2048 at 8
    // lands exactly on the limit and still passes.
    if (double(w) * double(h) > kMaxOutputPixels)
        return std::nullopt;
    QImage out = LanczosScale::apply(image, w, h);
    if (out.isNull())
        return std::nullopt;
    if (sharpen > 0)
        out = UnsharpMask::apply(out, sharpenRadius, sharpen);
    if (out.isNull())
        return std::nullopt;
    return out;
}

std::optional<QByteArray> upscale(const QByteArray &imageData, double scale, double sharpen) {
    return throughPng(imageData,
                      [&](const QImage &image) { return upscale(image, scale, sharpen); });
}

} // namespace pictavo::ImageUpscaler
