#include "canvas/render/FrameBlit.h"

#include <QImage>
#include <QPaintEngine>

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

} // namespace pictavo
