/*
 * Draws the colour wheel into bitmaps and keeps them, dropping the oldest made once there are more
 * than cacheLimit; using one again does not renew it. The map and the queue must hold the same
 * keys, so change them together. There is no lock, so calls that touch the cache must not run in
 * parallel.
 */
#include "kit/color/picker/WheelImage.h"

#include "kit/color/picker/Hsv.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <unordered_map>

namespace pictavo::WheelImage {

namespace {

struct Cache {
    std::unordered_map<QString, QImage> images;
    std::deque<QString> order; // insertion order, oldest first
};

Cache &cache() {
    static Cache c;
    return c;
}

uchar byteOf(double v) {
    return uchar(std::clamp(v * 255.0, 0.0, 255.0));
}

} // namespace

QString cacheKey(int px, double brightness) {
    const double b = std::isfinite(brightness) ? brightness : 0;
    // Brightness counts in thousandths: 0.5 at 416 pixels gives 416@500, and 0.5004 shares that
    // bitmap.
    return QString::number(px) + QLatin1Char('@') + QString::number(std::llround(b * 1000));
}

QImage render(int px, double brightness) {
    px = std::max(px, 1);
    const double bri = std::isfinite(brightness) ? std::clamp(brightness, 0.0, 1.0) : 0;
    QImage img(px, px, QImage::Format_RGBA8888);
    const double h = px / 2.0;
    for (int i = 0; i < px; ++i) {
        uchar *row = img.scanLine(i);
        const double dy = h - 0.5 - i;
        for (int j = 0; j < px; ++j) {
            uchar *p = row + 4 * j;
            // Distances run from pixel centres: with px = 4 the top left pixel is at (-1.5, 1.5),
            // about 2.12 from the middle and beyond the radius of 2, so it stays transparent.
            const double dx = j - h + 0.5;
            const double l = std::sqrt(dx * dx + dy * dy);
            if (l > h) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            double hue = std::atan2(dy, dx) / (2 * std::numbers::pi);
            hue -= std::floor(hue);
            const Rgb c = HsvOps::toRgb({hue, std::min(l / h, 1.0), bri});
            p[0] = byteOf(c[0]);
            p[1] = byteOf(c[1]);
            p[2] = byteOf(c[2]);
            // Softens the edge over the last pixel of the radius: 0.5 inside the rim gives alpha
            // 127. The colour bytes are not multiplied by alpha, as Format_RGBA8888 expects.
            p[3] = uchar(std::min(std::max(h - l, 0.0), 1.0) * 255.0);
        }
    }
    return img;
}

QImage wheelImage(int px, double brightness) {
    Cache &c = cache();
    const QString key = cacheKey(px, brightness);
    if (const auto it = c.images.find(key); it != c.images.end())
        return it->second;
    QImage img = render(px, brightness);
    c.images.emplace(key, img);
    c.order.push_back(key);
    while (c.order.size() > cacheLimit) {
        // The key is read from the queue here, so it must be popped afterwards.
        c.images.erase(c.order.front());
        c.order.pop_front();
    }
    return img;
}

std::size_t cacheCount() {
    return cache().images.size();
}

bool cached(const QString &key) {
    return cache().images.contains(key);
}

void clearCache() {
    cache().images.clear();
    cache().order.clear();
}

} // namespace pictavo::WheelImage
