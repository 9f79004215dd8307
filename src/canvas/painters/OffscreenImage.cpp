#include "canvas/painters/OffscreenImage.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::OffscreenImage {

std::optional<QImage> render(QSizeF pointSize, QPointF origin, double ppp,
                             const std::function<void(QPainter &)> &body) {
    const double w = pointSize.width(), h = pointSize.height();
    if (!(w > 0) || !(h > 0) || !std::isfinite(ppp))
        return std::nullopt;
    const double pw = std::max(std::round(w * ppp), 1.0), ph = std::max(std::round(h * ppp), 1.0);
    if (!std::isfinite(pw * ph) || pw * ph > maxPixels)
        return std::nullopt;
    QImage image(int(pw), int(ph), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pw / w, ph / h);
        p.translate(-origin);
        body(p);
    }
    image.setDevicePixelRatio(pw / w);
    return image;
}

} // namespace pictavo::OffscreenImage
