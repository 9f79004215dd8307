#pragma once

// The capture the editor benchmarks open, save and export: one picture generator, so their
// figures stay comparable.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdint>

namespace pictavo::bench {

// A screenshot-like picture: a dark title bar, a pale side panel, bars of text-like marks and a
// photo-like gradient. The layout is drawn for a 5120-pixel-wide screen and scaled to `width`;
// the same size and seed give the same pixels.
inline QImage screenshotPicture(int width, int height, std::uint32_t seed = 7) {
    const double k = width / 5120.0;
    const auto at = [k](double v) { return int(v * k); };
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(QColor(246, 246, 248));
    QPainter p(&image);
    p.fillRect(0, 0, width, at(96), QColor(40, 44, 52));
    p.fillRect(0, at(96), at(640), height - at(96), QColor(232, 234, 238));
    QLinearGradient g(at(2400), at(400), at(4800), at(1800));
    g.setColorAt(0, QColor(30, 120, 200));
    g.setColorAt(1, QColor(240, 160, 60));
    p.fillRect(at(2400), at(400), at(2400), at(1400), g);
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int y = at(160); y < height - at(40); y += at(36))
        for (int x = at(700); x < at(2300); x += at(next() % 90 + 30))
            p.fillRect(x, y, at(next() % 60 + 8), at(18), QColor(60, 60, 70));
    p.end();
    return image;
}

} // namespace pictavo::bench
