/*
 * Renders a document rectangle into an image of bounded size. fittingDensity lowers a density
 * until the rounded pixel count fits, while render refuses a density that is too high, so callers
 * that must get a picture ask for the fitting density first.
 */
#include "canvas/painters/OffscreenImage.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::OffscreenImage {

double fittingDensity(QSizeF pointSize, double ppp) {
    const double w = pointSize.width(), h = pointSize.height();
    if (!(w > 0) || !(h > 0) || !std::isfinite(w * h) || !(ppp > 0) || !std::isfinite(ppp))
        return 0;
    const auto pixels = [&](double d) {
        return std::max(std::round(w * d), 1.0) * std::max(std::round(h * d), 1.0);
    };
    if (pixels(ppp) <= double(maxPixels))
        return ppp;
    // A size of 10000 by 10000 at density 2 would need 400,000,000 pixels; the root gives about
    // 0.894, hence 8944 by 8944, just under the limit.
    double d = std::min(ppp, std::sqrt(double(maxPixels) / (w * h)));
    // Rounding may still land a pixel over: step down until it fits.
    while (d > 0 && pixels(d) > double(maxPixels))
        d *= 0.9999;
    return d;
}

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
        // Rounding can make the two axes differ slightly, so each gets its own factor; the device
        // pixel ratio set below follows the width.
        p.scale(pw / w, ph / h);
        p.translate(-origin);
        body(p);
    }
    image.setDevicePixelRatio(pw / w);
    return image;
}

} // namespace pictavo::OffscreenImage
