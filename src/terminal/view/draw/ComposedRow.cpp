#include "terminal/view/draw/ComposedRow.h"

#include "terminal/view/draw/StreamedPixels.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

namespace pictavo::term {

namespace {

// Copies `n` pixels. Pictures are a few dozen pixels wide: fixed-size copies that overlap at the
// end instead of a call per line.
inline void copyPixels(QRgb *to, const QRgb *from, int n) {
    if (n >= 8) {
        int i = 0;
        for (; i + 8 <= n; i += 8)
            std::memcpy(to + i, from + i, 8 * sizeof(QRgb));
        if (i < n)
            std::memcpy(to + n - 8, from + n - 8, 8 * sizeof(QRgb));
    } else if (n >= 4) {
        std::memcpy(to, from, 4 * sizeof(QRgb));
        std::memcpy(to + n - 4, from + n - 4, 4 * sizeof(QRgb));
    } else {
        for (int i = 0; i < n; ++i)
            to[i] = from[i];
    }
}

} // namespace

void ComposedRow::begin(int left, int right) {
    left_ = std::max(left, 0);
    const std::size_t n = std::size_t(std::max(right, left_));
    background_.assign(n, 0);
    covered_.assign(n, 0);
    taken_.assign(n, 0);
    pictures_.clear();
}

void ComposedRow::fill(int from, int to, QRgb pixel) {
    const int width = int(background_.size());
    from = std::clamp(from, left_, width);
    to = std::clamp(to, left_, width);
    if (from >= to)
        return;
    std::fill(background_.begin() + from, background_.begin() + to, pixel);
    std::fill(covered_.begin() + from, covered_.begin() + to, 1);
}

std::optional<QRgb> ComposedRow::backgroundAt(int x) const {
    if (x < 0 || x >= int(covered_.size()) || !covered_[std::size_t(x)])
        return std::nullopt;
    return background_[std::size_t(x)];
}

void ComposedRow::reserve(int from, int to) {
    const int width = int(taken_.size());
    from = std::clamp(from, 0, width);
    to = std::clamp(to, 0, width);
    if (from < to)
        std::fill(taken_.begin() + from, taken_.begin() + to, 1);
}

bool ComposedRow::place(const QImage &picture, QPoint at, QRgb background) {
    const int from = at.x(), to = at.x() + picture.width();
    if (from < 0 || to > int(background_.size()) || picture.depth() != 32)
        return false;
    for (int x = from; x < to; ++x)
        if (!covered_[std::size_t(x)] || taken_[std::size_t(x)] ||
            background_[std::size_t(x)] != background)
            return false;
    std::fill(taken_.begin() + from, taken_.begin() + to, 1);
    pictures_.push_back(Placed{picture, picture.constBits(), picture.bytesPerLine(), at.x(),
                               at.y(), picture.width(), picture.height()});
    return true;
}

void ComposedRow::write(uchar *band, qsizetype bytesPerLine, int height,
                        std::vector<QRgb> &line) {
    // The covered columns in stretches, found once.
    stretches_.clear();
    const int width = int(covered_.size());
    for (int x = left_; x < width;) {
        if (!covered_[std::size_t(x)]) {
            ++x;
            continue;
        }
        const int from = x;
        while (x < width && covered_[std::size_t(x)])
            ++x;
        stretches_.push_back({from, x});
    }
    // Each scanline is put together in a line of its own, which stays in the cache: the
    // background, then the pictures' lines over it. The finished line goes to the image with
    // stores that do not read the image's memory first: the image (tens of megabytes for a
    // whole screen) is only written here, never read.
    line.assign(background_.begin(), background_.end());
    for (int y = 0; y < height; ++y) {
        for (const Placed &p : pictures_)
            if (y >= p.y && y < p.y + p.height)
                copyPixels(line.data() + p.x,
                           reinterpret_cast<const QRgb *>(p.first + p.bytesPerLine * (y - p.y)),
                           p.width);
        auto *to = reinterpret_cast<QRgb *>(band + bytesPerLine * y);
        for (const Stretch &s : stretches_)
            streamPixels(to + s.from, line.data() + s.from, s.to - s.from);
        // A picture's next line goes over this one's; after its last line the background
        // comes back under it.
        for (const Placed &p : pictures_)
            if (y == p.y + p.height - 1)
                copyPixels(line.data() + p.x, background_.data() + p.x, p.width);
    }
    finishStreaming();
}

void ComposedRow::end() { pictures_.clear(); }

QRgb SolidPixels::of(const QColor &color, QImage::Format format) {
    if (format != format_) {
        pixels_.clear();
        format_ = format;
    }
    const quint64 key = quint64(color.rgba64());
    if (const auto it = pixels_.find(key); it != pixels_.end())
        return it->second;
    QImage pixel(1, 1, format);
    {
        QPainter p(&pixel);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(0, 0, 1, 1), color);
    }
    const QRgb value = *reinterpret_cast<const QRgb *>(pixel.constScanLine(0));
    pixels_.emplace(key, value);
    return value;
}

} // namespace pictavo::term
