/*
 * Looks up a finished cell picture by its key and, on a miss, has BoxDrawingRenderer draw it into
 * a new image that is then stored. A returned reference lasts until the cache is emptied, which a
 * later miss at the limit also does.
 */
#include "terminal/view/draw/BoxDrawingPictures.h"

#include "terminal/view/draw/BoxDrawingRenderer.h"

#include <QPainter>

namespace pictavo::term {

std::size_t BoxDrawingPictures::KeyHash::operator()(const Key &k) const {
    std::size_t h = std::size_t(k.codePoint) * 0x9e3779b97f4a7c15ull;
    h = (h ^ std::size_t(k.width) << 16 ^ std::size_t(k.height) << 32 ^ std::size_t(k.baseThickness)) *
        0x100000001b3ull;
    h = (h ^ std::size_t(quint64(k.foreground))) * 0x100000001b3ull;
    h = (h ^ k.background ^ std::size_t(k.format) << 40) * 0x100000001b3ull;
    return h ^ (h >> 29);
}

const QImage &BoxDrawingPictures::picture(const Key &key, double scale) {
    if (const auto it = pictures_.find(key); it != pictures_.end())
        return it->second;
    if (pictures_.size() >= limit)
        pictures_.clear();
    QImage image(key.width, key.height, key.format);
    // The integer overload writes the raw pixel value, with no colour conversion.
    image.fill(uint(key.background));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        // The renderer multiplies the size by the scale again: 17 pixels at scale 2 go in as 8.5
        // and come back as 17.
        BoxDrawingRenderer::drawInPixels(
            key.codePoint, p, QPoint(0, 0),
            QSizeF(double(key.width) / scale, double(key.height) / scale), scale,
            QColor::fromRgba64(key.foreground), key.baseThickness);
    }
    return pictures_.emplace(key, std::move(image)).first->second;
}

} // namespace pictavo::term
