/*
 * Draws the pointer into a frame and can take it out again: drawOnto saves the pixels it is about
 * to cover, and redrawOnto puts them back before it draws at the new place.
 */
#include "platform/pipewire/PointerOverlay.h"

#include <QPainter>

namespace pictavo {

void PointerOverlay::setShape(QImage shape, QPoint hotspot) {
    shape_ = std::move(shape);
    hotspot_ = hotspot;
}

void PointerOverlay::drawOnto(QImage *frame, QPoint areaOrigin) {
    // Cleared ahead of the early returns, so a hidden or off-area pointer leaves nothing for the
    // next redrawOnto to put back.
    under_ = QImage();
    if (shape_.isNull() || frame->isNull())
        return;
    const QRect place(position_ - hotspot_ - areaOrigin, shape_.size());
    const QRect covered = place.intersected(frame->rect());
    if (covered.isEmpty())
        return;
    under_ = frame->copy(covered);
    underAt_ = covered.topLeft();
    QPainter painter(frame);
    painter.drawImage(place.topLeft(), shape_);
}

void PointerOverlay::redrawOnto(QImage *frame, QPoint areaOrigin) {
    if (!under_.isNull() && !frame->isNull()) {
        QPainter painter(frame);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(underAt_, under_);
    }
    drawOnto(frame, areaOrigin);
}

} // namespace pictavo
