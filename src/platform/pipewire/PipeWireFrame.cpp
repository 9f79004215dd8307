#include "platform/pipewire/PipeWireFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pictavo::PipeWireFrame {

namespace {

// One row of `n` pixels into RGB32 (0xffRRGGBB words): the byte offsets of red, green and blue.
template <int R, int G, int B> void swizzle(const std::uint8_t *src, std::uint32_t *dst, int n) {
    for (int i = 0; i < n; ++i, src += 4)
        dst[i] = 0xff000000u | std::uint32_t(src[R]) << 16 | std::uint32_t(src[G]) << 8 | src[B];
}

void convertRow(Order order, const std::uint8_t *src, std::uint32_t *dst, int n) {
    switch (order) {
    case Order::bgrx:
    case Order::bgra:
        // RGB32's own memory order on a little-endian machine: copied with the alpha made
        // opaque in the same pass (a screen has none, and a stray alpha byte would show in a
        // movie's premultiply).
        for (int i = 0; i < n; ++i) {
            std::uint32_t word;
            std::memcpy(&word, src + std::size_t(i) * 4, 4);
            dst[i] = word | 0xff000000u;
        }
        return;
    case Order::rgbx:
    case Order::rgba:
        return swizzle<0, 1, 2>(src, dst, n);
    case Order::xrgb:
        return swizzle<1, 2, 3>(src, dst, n);
    case Order::xbgr:
        return swizzle<3, 2, 1>(src, dst, n);
    }
}

} // namespace

bool copyArea(const std::uint8_t *data, std::size_t length, int stride, QSize size, Order order,
              const QRect &area, QImage *into) {
    if (!data || area.isEmpty() || size.isEmpty() || stride < size.width() * 4)
        return false;
    if (std::size_t(stride) * std::size_t(size.height() - 1) + std::size_t(size.width()) * 4 >
        length)
        return false;
    QImage &out = *into;
    if (out.size() != area.size() || out.format() != QImage::Format_RGB32 || !out.isDetached())
        out = QImage(area.size(), QImage::Format_RGB32);
    if (out.isNull())
        return false;
    const QRect inside = area.intersected(QRect(QPoint(0, 0), size));
    if (inside != area)
        out.fill(Qt::black);
    if (inside.isEmpty())
        return true;
    // The picture's memory once: scanLine() would check for sharing on every row.
    std::uint8_t *bits = out.bits();
    const std::size_t rowBytes = std::size_t(out.bytesPerLine());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const std::uint8_t *src = data + std::size_t(stride) * y + std::size_t(inside.left()) * 4;
        auto *dst = reinterpret_cast<std::uint32_t *>(bits + rowBytes * (y - area.top())) +
                    (inside.left() - area.left());
        convertRow(order, src, dst, inside.width());
    }
    return true;
}

QImage pointerShape(const std::uint8_t *data, std::size_t length, int stride, QSize size,
                    Order order) {
    if (!data || size.isEmpty() || size.width() > kMaxPointerSide ||
        size.height() > kMaxPointerSide || stride < size.width() * 4)
        return {};
    if (std::size_t(stride) * std::size_t(size.height() - 1) + std::size_t(size.width()) * 4 >
        length)
        return {};
    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    // The byte offsets of red, green, blue and alpha (-1: none, opaque).
    int r = 2, g = 1, b = 0, a = -1;
    switch (order) {
    case Order::bgrx:
        break;
    case Order::bgra:
        a = 3;
        break;
    case Order::rgbx:
    case Order::rgba:
        r = 0, g = 1, b = 2, a = order == Order::rgba ? 3 : -1;
        break;
    case Order::xrgb:
        r = 1, g = 2, b = 3;
        break;
    case Order::xbgr:
        r = 3, g = 2, b = 1;
        break;
    }
    for (int y = 0; y < size.height(); ++y) {
        const std::uint8_t *src = data + std::size_t(stride) * y;
        auto *dst = reinterpret_cast<std::uint32_t *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x, src += 4)
            dst[x] = std::uint32_t(a < 0 ? 0xff : src[a]) << 24 | std::uint32_t(src[r]) << 16 |
                     std::uint32_t(src[g]) << 8 | src[b];
    }
    return out;
}

QRect areaInStream(const QRect &desktopPixels, const QRect &monitorPixels, QSize streamSize) {
    if (monitorPixels.isEmpty() || streamSize.isEmpty())
        return {};
    const QRect on = desktopPixels.intersected(monitorPixels);
    if (on.isEmpty())
        return {};
    const double kx = double(streamSize.width()) / monitorPixels.width();
    const double ky = double(streamSize.height()) / monitorPixels.height();
    // The area keeps its size where the scales agree (1:1), and whole pixels otherwise.
    const int x = int(std::lround((desktopPixels.x() - monitorPixels.x()) * kx));
    const int y = int(std::lround((desktopPixels.y() - monitorPixels.y()) * ky));
    const int w = std::max(1, int(std::lround(desktopPixels.width() * kx)));
    const int h = std::max(1, int(std::lround(desktopPixels.height() * ky)));
    return QRect(x, y, w, h);
}

} // namespace pictavo::PipeWireFrame
