#include "imaging/RowBandDraw.h"

#include <QPaintEngine>
#include <QPainter>

namespace pictavo {

namespace {

// Rows per band: a scaled, smoothed picture's row is up to three spans (its two antialiased
// edges and the inside), so with two clip rectangles across a row the blend stays under the
// pool's threshold of 96 spans.
constexpr int bandRows = 12;

} // namespace

void drawInRowBands(QPainter &p, const QRectF &bounds, const std::function<void()> &draw) {
    const QTransform toDevice = p.deviceTransform();
    const QRect device = toDevice.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    bool invertible = false;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    // Other devices (a vector export) record each call: one image stays one. A turned draw's
    // antialiased edge comes out of the rasterizer differently under a narrower clip.
    if (device.height() <= bandRows || !invertible || toDevice.type() > QTransform::TxScale ||
        !p.isActive() || p.paintEngine()->type() != QPaintEngine::Raster) {
        draw();
        return;
    }
    const QTransform world = p.worldTransform();
    // The world transform that puts the painter in device pixels (undoing a device's own
    // scale), so the band's clip is whole device rows.
    const QTransform inDevice = fromDevice * world;
    for (int y = device.top(); y <= device.bottom(); y += bandRows) {
        p.save();
        p.setWorldTransform(inDevice);
        p.setClipRect(QRect(device.left(), y, device.width(), bandRows), Qt::IntersectClip);
        p.setWorldTransform(world);
        draw();
        p.restore();
    }
}

} // namespace pictavo
