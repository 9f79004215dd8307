#include "canvas/render/FrameBlit.h"

#include <QImage>
#include <QPaintEngine>
#include <cmath>

namespace pictavo {

FrameBlit::FrameBlit(QPainter &out, const QImage &frame, double dpr)
    : out_(out), frame_(frame), dpr_(dpr) {
    out_.setCompositionMode(QPainter::CompositionMode_Source);
    QPaintEngine *engine = out_.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return;
    // The widget paints into its window's image through a redirection: the engine's device is
    // that image, and the painter's device mapping holds the widget's place in it.
    const auto *window = static_cast<const QImage *>(engine->paintDevice());
    if (window->isNull())
        return;
    window_ = window;
    // Taken here, on the painting thread: the painter begun on the image made it its own.
    windowPixels_ = const_cast<QImage *>(window)->bits();
    toDevice_ = out_.deviceTransform();
    deviceClip_ = engine->systemClip();
    hints_ = out_.renderHints();
    // A painter on the window maps widget points by the window's pixels per point after the
    // widget's offset; its own viewport can hold that offset only in whole points.
    const double scale = window->devicePixelRatio();
    const double x = toDevice_.dx() / scale, y = toDevice_.dy() / scale;
    if (toDevice_.type() <= QTransform::TxScale && scale >= 1 && scale == std::floor(scale) &&
        toDevice_.m11() == scale && toDevice_.m22() == scale && x == std::floor(x) &&
        y == std::floor(y)) {
        overScale_ = int(scale);
        overAt_ = QPoint(int(x), int(y));
    }
}

void FrameBlit::copy(QPainter &p, const QRegion &area) const {
    for (const QRect &r : area)
        p.drawImage(QRectF(r), frame_,
                    QRectF(QPointF(r.topLeft()) * dpr_, QSizeF(r.size()) * dpr_));
}

void FrameBlit::show(const QRegion &area) const {
    if (area.isEmpty())
        return;
    if (!window_) {
        copy(out_, area);
        return;
    }
    // An image of this call's own over the window's pixels: an image takes one painter at a
    // time, and its bookkeeping is not for several threads.
    QImage window(windowPixels_, window_->width(), window_->height(), window_->bytesPerLine(),
                  window_->format());
    QPainter p(&window);
    p.setRenderHints(hints_);
    if (!deviceClip_.isEmpty())
        p.setClipRegion(deviceClip_); // device pixels: before the mapping
    p.setWorldTransform(toDevice_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    copy(p, area);
}

void FrameBlit::paintOver(const std::function<void(QPainter &)> &draw) const {
    if (!paintsOver())
        return;
    QImage window(windowPixels_, window_->width(), window_->height(), window_->bytesPerLine(),
                  window_->format());
    window.setDevicePixelRatio(overScale_);
    // The paint's own clip on the window, in device pixels, as a widget's painter has it.
    if (!deviceClip_.isEmpty())
        window.paintEngine()->setSystemClip(deviceClip_);
    QPainter p(&window);
    // The widget's offset as the viewport's: the world transform stays the painter's own, and
    // the device mapping comes out as the widget painter's, number for number.
    const QSize points = window.deviceIndependentSize().toSize();
    p.setWindow(QRect(QPoint(0, 0), points));
    p.setViewport(QRect(overAt_, points));
    draw(p);
}

} // namespace pictavo
