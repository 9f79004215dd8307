/*
 * Turns a left-button drag into a stream of horizontal steps, from the press that sets the start
 * to the release that ends it.
 */
#include "kit/pills/PanelResizeGrip.h"

#include <QMouseEvent>

namespace pictavo {

PanelResizeGrip::PanelResizeGrip(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::SizeHorCursor);
}

void PanelResizeGrip::mousePressEvent(QMouseEvent *e) {
    tracking_ = e->button() == Qt::LeftButton;
    lastX_ = e->scenePosition().x();
    e->accept();
}

void PanelResizeGrip::mouseMoveEvent(QMouseEvent *e) {
    if (!tracking_)
        return;
    // Window coordinates, since the grip may itself move as the panel changes width.
    const double x = e->scenePosition().x();
    const double dx = x - lastX_;
    lastX_ = x;
    if (onDrag)
        onDrag(dx);
}

void PanelResizeGrip::mouseReleaseEvent(QMouseEvent *) {
    tracking_ = false;
}

} // namespace pictavo
