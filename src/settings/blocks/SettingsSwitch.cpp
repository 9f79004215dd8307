/*
 * A checkable button that paints itself as a switch; QAbstractButton handles the clicks and the
 * checked state.
 */
#include "settings/blocks/SettingsSwitch.h"

#include "settings/blocks/SettingsStyle.h"

#include <QPainter>

namespace pictavo {

SettingsSwitch::SettingsSwitch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab but not by a click, so clicking a switch does not take the focus from a
    // text field.
    setFocusPolicy(Qt::TabFocus);
}

void SettingsSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Off (a feature this session withholds): faded, so it reads as out of reach.
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double r = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? SettingsStyle::accent() : SettingsStyle::primary(this, 0.14));
    p.drawRoundedRect(track, r, r);
    const double knob = track.height() - 4;
    // At 38 × 22 the track is 36 × 20 and the knob 16, so the knob sits at x = 3 when off and at
    // 37 - 2 - 16 = 19 when on.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawEllipse(QRectF(x, track.top() + 2.5, knob, knob));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace pictavo
