/*
 * Paints the fill first and the enabled hairlines over it, each one pixel high and inside the
 * view's own rectangle.
 */
#include "kit/hosting/FillView.h"

#include "kit/theme/EditorTheme.h"

#include <QPainter>

namespace pictavo {

void FillView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), fill);
    if (bottomHair)
        p.fillRect(QRect(0, height() - 1, width(), 1), EditorTheme::hair());
    if (topHair)
        p.fillRect(QRect(0, 0, width(), 1), EditorTheme::hair());
}

} // namespace pictavo
