/*
 * Draws the focus outline over a widget, and scrolls a widget into view through its ancestors.
 */
#include "kit/controls/FocusRing.h"

#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QScrollArea>
#include <QWidget>

namespace pictavo::FocusRing {

void paint(QWidget *w) {
    if (!w->hasFocus())
        return;
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(EditorTheme::focus(), 2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on the outline, so an inset of 1 keeps the stroke within the
    // bounds.
    p.drawRoundedRect(QRectF(w->rect()).adjusted(1, 1, -1, -1), 7, 7);
}

void revealInScrollAreas(QWidget *w) {
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p))
            area->ensureWidgetVisible(w, 0, 0);
}

} // namespace pictavo::FocusRing
