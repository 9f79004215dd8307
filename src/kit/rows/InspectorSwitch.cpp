/*
 * Paints a capsule switch from the checked and enabled state that QAbstractButton keeps; the base
 * class also does the toggling.
 */
#include "kit/rows/InspectorSwitch.h"

#include "kit/theme/EditorTheme.h"

#include <QPainter>

namespace pictavo {

InspectorSwitch::InspectorSwitch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // Reached by Tab but not by click, so a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void InspectorSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor track = isChecked() ? EditorTheme::accent() : EditorTheme::track();
    if (!isEnabled())
        track = EditorTheme::disabledFill();
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // At 26 × 15 the capsule is 25 × 14 and the knob 11 across; its left edge is at 2 when off and
    // at 25.5 - 1.5 - 11 = 13 when on.
    const double d = r.height() - 3;
    const double x = isChecked() ? r.right() - 1.5 - d : r.left() + 1.5;
    p.setBrush(isEnabled() ? QColor(Qt::white) : EditorTheme::disabledText());
    p.drawEllipse(QRectF(x, r.top() + 1.5, d, d));
}

} // namespace pictavo
