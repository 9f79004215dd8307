/*
 * Runs the pill's callback, if set, on a press of any mouse button and accepts the event.
 */
#include "kit/color/swatches/WellPillView.h"

#include <QMouseEvent>

namespace pictavo {

WellPillView::WellPillView(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
}

void WellPillView::mousePressEvent(QMouseEvent *e) {
    if (onClick)
        onClick();
    e->accept();
}

} // namespace pictavo
