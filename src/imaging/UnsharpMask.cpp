/*
 * Sharpens by adding back, scaled by amount, what a Gaussian blur takes away from each colour
 * channel. The blur is finished first, then bands of rows are combined independently, each writing
 * only its own rows of the output.
 */
#include "imaging/UnsharpMask.h"

#include "imaging/GaussianBlur.h"
#include "imaging/ParallelBands.h"
#include "imaging/PixelMat.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

QImage UnsharpMask::apply(const QImage &image, double sigma, double amount) {
    if (image.isNull() || !std::isfinite(amount) || amount <= 0 || !std::isfinite(sigma) ||
        sigma <= 0)
        return image;
    const QImage in = imaging::colourImage(image);
    const QImage blurred = GaussianBlur::apply(in, sigma, EdgeMode::extend);
    QImage out = imaging::blankLike(in);
    // Checked before any row is read, because the loop walks both images with the same offsets; on
    // a mismatch the caller gets its own image back.
    if (in.isNull() || out.isNull() || blurred.size() != in.size() ||
        blurred.format() != in.format())
        return image;
    const imaging::ChannelOrder o = imaging::channelOrder(in.format());
    const float k = float(amount);
    imaging::forEachBand(in.height(), 16, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uchar *s = in.constScanLine(y);
            const uchar *b = blurred.constScanLine(y);
            uchar *d = out.scanLine(y);
            for (int x = 0; x < in.width(); ++x, s += 4, b += 4, d += 4) {
                const int alpha = s[o.a];
                d[o.a] = uchar(alpha);
                for (const int c : {o.r, o.g, o.b}) {
                    const float v = float(s[c]) + k * (float(s[c]) - float(b[c]));
                    // A premultiplied colour may not exceed its alpha: with 200, blurred 180,
                    // amount 1.5 and alpha 220, the sum 230 is held to 220.
                    d[c] = uchar(std::clamp(int(std::lround(v)), 0, alpha));
                }
            }
        }
    });
    return out;
}

} // namespace pictavo
