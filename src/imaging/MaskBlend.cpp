/*
 * Mixes two images byte by byte, weighted by one channel of a mask. Background and mask are first
 * placed on a canvas of the input's size, so one loop reads all three at the same x and y; the
 * public calls differ only in how the weight is taken from the mask.
 */
#include "imaging/MaskBlend.h"

#include "imaging/PixelMat.h"

namespace pictavo {

namespace {

QImage blend(const QImage &input, const QImage &background, const QImage &mask, bool alpha) {
    const QImage in = imaging::colourImage(input);
    if (in.isNull())
        return {};
    const QImage bg = imaging::placedAt(background, in.size(), in.format());
    QImage m = imaging::workingImage(mask);
    if (alpha && m.format() == QImage::Format_Grayscale8) // opaque inside, clear outside
        m = m.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool grey = m.format() == QImage::Format_Grayscale8;
    m = grey ? imaging::placedAt(m, in.size(), QImage::Format_Grayscale8)
             : imaging::placedAt(m, in.size(), m.isNull() ? in.format() : m.format());
    QImage out = imaging::blankLike(in);
    if (bg.isNull() || m.isNull() || out.isNull())
        return {};
    const imaging::ChannelOrder mo = imaging::channelOrder(m.format());
    // The offset comes from the mask's own format, which may order its channels differently from
    // the input.
    const int pick = grey ? 0 : (alpha ? mo.a : mo.g);
    const int step = grey ? 1 : 4;
    for (int y = 0; y < in.height(); ++y) {
        const uchar *s = in.constScanLine(y);
        const uchar *b = bg.constScanLine(y);
        const uchar *k = m.constScanLine(y);
        uchar *d = out.scanLine(y);
        for (int x = 0; x < in.width(); ++x) {
            const int w = k[x * step + pick];
            // Adding 127 rounds to nearest: input 200 and background 100 at weight 128 give (25600
            // + 12700 + 127) / 255 = 150.
            for (int c = 0; c < 4; ++c)
                d[4 * x + c] = uchar((s[4 * x + c] * w + b[4 * x + c] * (255 - w) + 127) / 255);
        }
    }
    return out;
}

} // namespace

QImage MaskBlend::withMask(const QImage &input, const QImage &background, const QImage &mask) {
    return blend(input, background, mask, false);
}

QImage MaskBlend::withAlphaMask(const QImage &input, const QImage &background, const QImage &mask) {
    return blend(input, background, mask, true);
}

} // namespace pictavo
