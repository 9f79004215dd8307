/*
 * Paints the brightness track with its knob and turns the horizontal mouse position into a
 * brightness, which it stores, repaints and then reports.
 */
#include "kit/color/picker/BrightnessBar.h"

#include "kit/color/picker/Hsv.h"
#include "kit/color/picker/PickerGeometry.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

BrightnessBar::BrightnessBar(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void BrightnessBar::pick(double x) {
    bri = PickerGeometry::barPick(x, width());
    update();
    if (onChange)
        onChange();
}

void BrightnessBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 4, -1, -4);
    QPainterPath clip;
    clip.addRoundedRect(track, 4, 4);
    // Uses full brightness instead of `bri`, so the track's colours stay put while the knob moves.
    const Rgb full = HsvOps::toRgb({hue, sat, 1});
    QLinearGradient g(track.topLeft(), track.topRight());
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, RgbOps::toColor(full));
    p.fillPath(clip, g);
    // The 8-wide knob is centred on the value: in a widget 102 wide the track spans 1 to 101, so
    // 0.5 puts the knob at 47 to 55.
    const QRectF knob(track.left() + bri * track.width() - 4, track.top() - 2, 8,
                      track.height() + 4);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, 102), 1));
    p.drawRoundedRect(knob, 3, 3);
}

void BrightnessBar::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        pick(e->position().x());
}

void BrightnessBar::mouseMoveEvent(QMouseEvent *e) {
    if (e->buttons() & Qt::LeftButton)
        pick(e->position().x());
}

} // namespace pictavo
