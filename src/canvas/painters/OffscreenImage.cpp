#include "canvas/painters/OffscreenImage.h"

#include "imaging/ZeroedImage.h"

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
    // Clear memory from the system: no pass over the pixels, and a large image is mapped in
    // large pages, so the body's first writes cost few page faults.
    QImage image = zeroedImage(QSize(int(pw), int(ph)));
    if (image.isNull())
        return std::nullopt;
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
