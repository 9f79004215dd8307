/*
 * Replaces the style's drawing of a scroll bar with a flat slot and a rounded knob, while the
 * style still decides where the knob lies.
 */
#include "kit/hosting/BlendScroller.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

namespace pictavo {

BlendScroller::BlendScroller(Qt::Orientation o, QWidget *parent) : QScrollBar(o, parent) {
    // QScrollBar declares itself opaque; without this, a transparent slot would not get its
    // background repainted.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize BlendScroller::sizeHint() const {
    const QSize s = QScrollBar::sizeHint();
    return orientation() == Qt::Horizontal ? QSize(s.width(), 10) : QSize(10, s.height());
}

QRect BlendScroller::knobRect() const {
    if (maximum() <= minimum())
        return {};
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
}

void BlendScroller::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (slotColor.alpha() > 0)
        p.fillRect(rect(), slotColor);
    const QRect knob = knobRect();
    if (knob.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    // A 10 by 60 knob shrinks to 6 by 56 with radius 3, so its short ends become half circles.
    const QRectF r = QRectF(knob).adjusted(2, 2, -2, -2);
    const double radius = std::min(r.width(), r.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    // Light knobs over the dark panels and the mat.
    p.fillPath(path, QColor::fromRgbF(1, 1, 1, underMouse() ? 0.45f : 0.3f));
}

} // namespace pictavo
