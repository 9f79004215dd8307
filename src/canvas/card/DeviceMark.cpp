/*
 * Renders an SVG resource once into a tinted raster and keeps the result in a function-local
 * cache. The mutex is held for the whole call, so threads arriving during the first render wait
 * for it and then receive the cached picture.
 */
#include "canvas/card/DeviceMark.h"

#include "platform/DebugLog.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <mutex>
#include <optional>

namespace pictavo {

QImage deviceMark() {
    static std::mutex lock;
    static std::optional<QImage> cache;
    const std::lock_guard guard(lock);
    if (cache)
        return *cache;
    QSvgRenderer svg(QStringLiteral(":/card/neutral-mark.svg"));
    const QSizeF size = svg.defaultSize();
    if (!svg.isValid() || size.isEmpty()) {
        DebugLog::log("device mark: the drawing could not be read");
        return {};
    }
    // A drawing of 100 by 50 gives s = 5.12 and an image of 512 by 256.
    const double s = 512 / std::max(size.width(), size.height());
    QImage image(QSize(int(std::round(size.width() * s)), int(std::round(size.height() * s))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(image.size())));
        // SourceAtop keeps the alpha already in the image, so the grey replaces the drawing's
        // colours while its soft edges and transparent areas survive.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(image.rect(), QColor::fromRgbF(0.62f, 0.62f, 0.62f, 1));
    }
    cache = image;
    return image;
}

} // namespace pictavo
