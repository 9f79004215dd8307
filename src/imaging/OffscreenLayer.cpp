/*
 * Collects drawing in a separate image and puts it on the target in one step. The constructor
 * settles which painter callers get: one on the layer, one on a throwaway pixel when the area is
 * empty, or the target itself when no layer can be made. clipToMask() only queues masks; end(),
 * run by the destructor if not called before, applies them in order and composites. The target is
 * held by reference and drawn on at that point, so it must outlive the layer and still be active.
 */
#include "imaging/OffscreenLayer.h"

#include "imaging/RowBandDraw.h"
#include "platform/DebugLog.h"

#include <QPaintDevice>
#include <QPainterPath>

#include <string>

namespace pictavo {

OffscreenLayer::OffscreenLayer(QPainter &target, const QRectF &bounds) : target_(target) {
    opacity_ = target.opacity();
    mode_ = target.compositionMode();
    const QTransform device = target.deviceTransform();
    bool invertible = false;
    const QTransform worldInverse = target.worldTransform().inverted(&invertible);
    // With device = world · scale, inverse world · device leaves the scale alone, for example a
    // factor of 2 at pixel ratio 2.
    deviceScale_ = invertible ? worldInverse * device : QTransform();

    QRectF area = device.mapRect(bounds.normalized());
    if (const QPaintDevice *d = target.device()) {
        // An image reports its size in pixels; other devices in logical units.
        const QSizeF px = d->devType() == QInternal::Image
                              ? QSizeF(static_cast<const QImage *>(d)->size())
                              : QSizeF(d->width(), d->height()) * d->devicePixelRatioF();
        area = area.intersected(QRectF(QPointF(0, 0), px));
    }
    if (target.hasClipping())
        area = area.intersected(device.mapRect(target.clipBoundingRect()));
    // A transform that cannot be inverted flattens everything to a line or point, so it counts as
    // an empty area.
    const QRect pixels = area.isValid() && invertible ? area.toAlignedRect() : QRect();

    if (pixels.isEmpty()) {
        scratch_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        scratchPainter_ = std::make_unique<QPainter>(&scratch_);
        return;
    }
    // Widened before multiplying, since 50000 × 50000 overflows a 32-bit int.
    if ((long long)pixels.width() * pixels.height() > maxPixels) {
        DebugLog::log("OffscreenLayer: " + std::to_string(pixels.width()) + "x" +
                      std::to_string(pixels.height()) +
                      " px is above the layer limit; painting without a layer");
        return;
    }
    image_ = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (image_.isNull()) {
        DebugLog::log("OffscreenLayer: could not allocate the layer; painting without a layer");
        return;
    }
    image_.fill(Qt::transparent);
    deviceRect_ = pixels;
    // The shift comes after the device mapping: a point at device (110, 60) lands on layer pixel
    // (10, 10) when the layer starts at (100, 50).
    startTransform_ = device * QTransform::fromTranslate(-pixels.left(), -pixels.top());
    layerPainter_ = std::make_unique<QPainter>(&image_);
    layerPainter_->setRenderHints(target.renderHints());
    layerPainter_->setPen(target.pen());
    layerPainter_->setBrush(target.brush());
    layerPainter_->setFont(target.font());
    layerPainter_->setTransform(startTransform_);
}

OffscreenLayer::~OffscreenLayer() {
    end();
}

QPainter &OffscreenLayer::painter() {
    if (layerPainter_)
        return *layerPainter_;
    if (scratchPainter_)
        return *scratchPainter_;
    return target_;
}

void OffscreenLayer::clipToMask(const QImage &mask, const QRectF &rect) {
    masks_.push_back({mask, rect});
}

void OffscreenLayer::end() {
    if (ended_)
        return;
    ended_ = true;
    scratchPainter_.reset();
    if (!layerPainter_)
        return;
    // Qt allows one active painter per image, so this one must finish before the mask painter
    // opens.
    layerPainter_->end();
    layerPainter_.reset();

    if (!masks_.empty()) {
        QPainter p(&image_);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        for (const Mask &m : masks_) {
            const QPolygonF inside = startTransform_.map(QPolygonF(m.rect.normalized()));
            QPainterPath outside;
            outside.addRect(QRectF(image_.rect()));
            QPainterPath kept;
            kept.addPolygon(inside);
            // Back to layer pixels: the previous mask left startTransform_ set.
            p.resetTransform();
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            // DestinationIn changes only the pixels under the drawn mask, so those outside its
            // rectangle are cleared here; Clear ignores the black.
            p.fillPath(outside.subtracted(kept), Qt::black);
            if (m.image.isNull() || m.rect.isEmpty()) {
                image_.fill(Qt::transparent); // an empty mask keeps nothing
                continue;
            }
            p.setTransform(startTransform_);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(m.rect.normalized(), m.image);
        }
    }

    target_.save();
    // Layer pixels map 1:1 onto device pixels: undo the device scale the target adds to its
    // world transform (a high-density image's pixel ratio).
    target_.setWorldTransform(QTransform::fromTranslate(deviceRect_.left(), deviceRect_.top()) *
                              deviceScale_.inverted());
    target_.setOpacity(opacity_);
    target_.setCompositionMode(mode_);
    drawInRowBands(target_, QRectF(image_.rect()),
                   [&] { target_.drawImage(QPointF(0, 0), image_); });
    target_.restore();
}

} // namespace pictavo
