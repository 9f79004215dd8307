/*
 * Scales each rectangle of a region to device pixels, clips it to the area both images share and
 * copies it a row at a time.
 */
#include "canvas/render/DevicePixelCopy.h"

#include <cstring>

namespace pictavo {

void copyDevicePixels(const QImage &from, QImage &to, const QRegion &region, int dpr) {
    const QRect bounds = to.rect().intersected(from.rect());
    const auto bytes = std::size_t(4);
    for (const QRect &r : region) {
        // At dpr 2 a rectangle at (3, 1) of 5 x 2 points becomes one at (6, 2) of 10 x 4 pixels.
        const QRect d =
            QRect(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).intersected(bounds);
        if (d.isEmpty())
            continue;
        for (int y = d.top(); y <= d.bottom(); ++y)
            std::memcpy(to.scanLine(y) + std::size_t(d.left()) * bytes,
                        from.constScanLine(y) + std::size_t(d.left()) * bytes,
                        std::size_t(d.width()) * bytes);
    }
}

} // namespace pictavo
