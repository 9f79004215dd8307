/*
 * Each image-returning operation copies D, places S on D's canvas and overwrites the copy, giving
 * a null image when either operand cannot be prepared. The Porter-Duff modes go through QPainter,
 * while screen and maximum use OpenCV on all four channels alike. plusDarker needs its own byte
 * loop, since alpha enters every colour; drawPlusDarker shares that loop but writes into the
 * caller's image.
 */
#include "imaging/Compositing.h"

#include "imaging/PixelMat.h"

#include <QPainter>

namespace pictavo {

namespace {

// The result starts as D in its working format; the source is S placed onto D's canvas.
struct Operands {
    QImage source;
    QImage result;
    bool ok() const { return !result.isNull() && !source.isNull(); }
};

Operands operands(const QImage &source, const QImage &destination) {
    const QImage d = imaging::colourImage(destination);
    if (d.isNull())
        return {};
    // The deep copy gives the operations pixels to overwrite without touching the caller's
    // destination.
    QImage result = d.copy();
    return {imaging::placedAt(source, d.size(), d.format()), result};
}

QImage viaPainter(const QImage &source, const QImage &destination, QPainter::CompositionMode mode) {
    Operands o = operands(source, destination);
    if (!o.ok())
        return {};
    // With both ratios at 1, the painter maps S to D pixel for pixel; D's own ratio is put back
    // afterwards.
    o.result.setDevicePixelRatio(1.0);
    QImage s = o.source;
    s.setDevicePixelRatio(1.0);
    {
        // The inner scope ends the painter before the image it draws on is changed again and
        // returned.
        QPainter p(&o.result);
        p.setCompositionMode(mode);
        p.drawImage(QPoint(0, 0), s);
    }
    o.result.setDevicePixelRatio(destination.devicePixelRatio());
    return o.result;
}

// Opaque S = 200 over D = 100 gives 255 − 55 − 155 = 45; at opacity 128, S scales to 100 with
// alpha 128, giving 255 − 28 − 155 = 72. For premultiplied input both subtracted terms are at
// least 0, so a colour never exceeds ra and only the lower clamp is needed.
void plusDarkerRow(uchar *d, const uchar *s, int count, imaging::ChannelOrder o, int opacity255) {
    for (int x = 0; x < count; ++x, d += 4, s += 4) {
        auto scaled = [&](uchar v) { return (int(v) * opacity255 + 127) / 255; };
        const int sa = scaled(s[o.a]), da = d[o.a];
        const int ra = std::min(255, sa + da);
        for (int k : {o.r, o.g, o.b})
            d[k] = uchar(std::max(0, ra - (sa - scaled(s[k])) - (da - int(d[k]))));
        d[o.a] = uchar(ra);
    }
}

} // namespace

QImage Compositing::sourceIn(const QImage &source, const QImage &destination) {
    return viaPainter(source, destination, QPainter::CompositionMode_SourceIn);
}

QImage Compositing::sourceOut(const QImage &source, const QImage &destination) {
    return viaPainter(source, destination, QPainter::CompositionMode_SourceOut);
}

QImage Compositing::screen(const QImage &source, const QImage &destination) {
    Operands o = operands(source, destination);
    if (!o.ok() || !imaging::openCvReady())
        return {};
    // Writing into d changes the result's own pixels, which is why o.result is returned.
    cv::Mat d = imaging::matOf(o.result);
    const cv::Mat s = imaging::matOf(o.source);
    cv::Mat product;
    cv::multiply(s, d, product, 1.0 / 255.0);
    // D − S·D first (never below 0), then + S (never above 1): no step saturates.
    cv::subtract(d, product, d);
    cv::add(s, d, d);
    return o.result;
}

QImage Compositing::maximum(const QImage &source, const QImage &destination) {
    Operands o = operands(source, destination);
    if (!o.ok() || !imaging::openCvReady())
        return {};
    cv::Mat d = imaging::matOf(o.result);
    cv::max(imaging::matOf(o.source), d, d);
    return o.result;
}

QImage Compositing::plusDarker(const QImage &source, const QImage &destination) {
    Operands o = operands(source, destination);
    if (!o.ok())
        return {};
    const imaging::ChannelOrder order = imaging::channelOrder(o.result.format());
    for (int y = 0; y < o.result.height(); ++y)
        plusDarkerRow(o.result.scanLine(y), o.source.constScanLine(y), o.result.width(), order,
                      255);
    return o.result;
}

void Compositing::drawPlusDarker(QImage &destination, const QImage &source, QPoint offset,
                                 double opacity) {
    if (destination.isNull() || source.isNull())
        return;
    // This converts the caller's image itself, even when the overlap below proves empty.
    if (destination.format() != QImage::Format_ARGB32_Premultiplied &&
        destination.format() != QImage::Format_RGBA8888_Premultiplied)
        destination = destination.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage s = source.convertToFormat(destination.format());
    const QRect area = QRect(offset, s.size()).intersected(destination.rect());
    if (area.isEmpty())
        return;
    // Opacity 0.5 becomes 128; a non-finite one becomes 0, which leaves D unchanged.
    const int op = int(std::lround(std::clamp(imaging::finiteOr(opacity, 0.0), 0.0, 1.0) * 255));
    const imaging::ChannelOrder order = imaging::channelOrder(destination.format());
    // Rows and columns run in destination coordinates; subtracting the offset finds the source
    // pixel, so offset x = −3 starts at source column 3.
    for (int y = area.top(); y <= area.bottom(); ++y)
        plusDarkerRow(destination.scanLine(y) + area.left() * 4,
                      s.constScanLine(y - offset.y()) + (area.left() - offset.x()) * 4,
                      area.width(), order, op);
}

} // namespace pictavo
