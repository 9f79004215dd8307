#pragma once

// Internal to the filter kit: the bridge between QImage and OpenCV matrices, and the pixel
// helpers every filter shares. Not included by any public header, so OpenCV stays out of the
// rest of the build.

#include <QImage>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace pictavo::imaging {

// Byte offsets of the four channels inside one 32-bit pixel of a premultiplied format.
struct ChannelOrder {
    int r, g, b, a;
};

// The image in a format the kit works on: ARGB32_Premultiplied, RGBA8888_Premultiplied and
// Grayscale8 are kept as they are; every other format is converted to ARGB32_Premultiplied.
QImage workingImage(const QImage &image);

// As workingImage, but always four channels (Grayscale8 becomes ARGB32_Premultiplied); used by
// the filters that mix or recolour channels.
QImage colourImage(const QImage &image);

// Channel offsets of a four-channel working format.
ChannelOrder channelOrder(QImage::Format format);

// Whether OpenCV's core and imgproc, which the kit opens on its first filter that needs them, are
// there (the diagnostic log names one that cannot be opened). Asked before any OpenCV call; the
// filters answer a null image when not, as when their memory cannot be had.
bool openCvReady();

// A matrix over the image's pixels (no copy): CV_8UC4 or CV_8UC1, rows at bytesPerLine.
cv::Mat matOf(QImage &image);
cv::Mat matOf(const QImage &image); // read-only by convention

// A new image of the same size and format as `like`, or a null image when it cannot be made.
QImage blankLike(const QImage &like);

// `source` placed at the origin of a `size` canvas, transparent where it does not reach; the
// same image when it already has that size. Used by the binary operations, whose inputs lie at
// the origin and count as clear outside their own extent.
QImage placedAt(const QImage &source, QSize size, QImage::Format format);

inline float unit(uchar v) {
    return float(v) * (1.0f / 255.0f);
}
inline uchar byteOf(float v) {
    return uchar(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A colour with straight (not premultiplied) components in 0 … 1.
struct Straight {
    float r, g, b, a;
};

inline Straight unpremultiplied(const uchar *px, ChannelOrder o) {
    const float a = unit(px[o.a]);
    if (a <= 0.0f)
        return {0, 0, 0, 0};
    return {std::min(unit(px[o.r]) / a, 1.0f), std::min(unit(px[o.g]) / a, 1.0f),
            std::min(unit(px[o.b]) / a, 1.0f), a};
}

inline void storePremultiplied(uchar *px, ChannelOrder o, Straight c) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    px[o.a] = byteOf(a);
    px[o.r] = std::min(byteOf(std::clamp(c.r, 0.0f, 1.0f) * a), px[o.a]);
    px[o.g] = std::min(byteOf(std::clamp(c.g, 0.0f, 1.0f) * a), px[o.a]);
    px[o.b] = std::min(byteOf(std::clamp(c.b, 0.0f, 1.0f) * a), px[o.a]);
}

// Applies `f` (Straight -> Straight) to every pixel of `image` and returns the result in the
// image's four-channel working format.
template <class F> QImage mapStraight(const QImage &image, F &&f) {
    const QImage in = colourImage(image);
    if (in.isNull())
        return {};
    QImage out = blankLike(in);
    if (out.isNull())
        return {};
    const ChannelOrder o = channelOrder(in.format());
    for (int y = 0; y < in.height(); ++y) {
        const uchar *s = in.constScanLine(y);
        uchar *d = out.scanLine(y);
        for (int x = 0; x < in.width(); ++x, s += 4, d += 4)
            storePremultiplied(d, o, f(unpremultiplied(s, o)));
    }
    return out;
}

// A finite value, or `fallback` for NaN and infinities.
inline double finiteOr(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

} // namespace pictavo::imaging
