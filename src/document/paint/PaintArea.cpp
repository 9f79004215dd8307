#include "document/paint/PaintArea.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace pictavo::paintArea {

QRectF visible(const QPainter &painter) {
    if (!painter.isActive() || !painter.device())
        return {};
    const QPaintDevice *device = painter.device();
    // Widgets report logical sizes and images pixel sizes; scaling by the ratio covers both (an
    // image's area comes out larger than needed, which only costs a little work).
    const double ratio = std::max(1.0, device->devicePixelRatio());
    QRectF area(0, 0, device->width() * ratio, device->height() * ratio);
    bool invertible = false;
    const QTransform toLogical = painter.deviceTransform().inverted(&invertible);
    if (!invertible)
        return {};
    area = toLogical.mapRect(area);
    if (painter.hasClipping())
        area = area.intersected(painter.clipBoundingRect());
    return area;
}

} // namespace pictavo::paintArea
