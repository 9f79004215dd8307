/*
 * Forwards a press of any mouse button to the closure.
 */
#include "kit/presets/ClickThroughView.h"

#include <QMouseEvent>

namespace pictavo {

void ClickThroughView::mousePressEvent(QMouseEvent *event) {
    if (onClick)
        onClick();
    event->accept();
}

} // namespace pictavo
