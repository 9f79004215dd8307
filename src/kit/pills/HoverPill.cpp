/*
 * Keeps two flags, active and hovering, and repaints a rounded tile whenever one is set; the
 * colour is worked out from both at paint time.
 */
#include "kit/pills/HoverPill.h"

#include <QPainter>
#include <QPainterPath>

namespace pictavo {

HoverPill::HoverPill(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
}

void HoverPill::setActive(bool active) {
    active_ = active;
    update();
}

QColor HoverPill::fillColor() const {
    // Active is tested first, so hovering over the active tile does not change its colour, and the
    // hover flag still applies once it becomes inactive.
    if (active_)
        return QColor::fromRgbF(1, 1, 1, 0.92f);
    return hovering_ ? QColor::fromRgbF(1, 1, 1, 0.18f) : QColor(Qt::transparent);
}

void HoverPill::enterEvent(QEnterEvent *e) {
    QWidget::enterEvent(e);
    hovering_ = true;
    update();
}

void HoverPill::leaveEvent(QEvent *e) {
    QWidget::leaveEvent(e);
    hovering_ = false;
    update();
}

void HoverPill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 7, 7);
    p.fillPath(path, fillColor());
}

} // namespace pictavo
