#include "kit/color/swatches/SwatchButton.h"

#include "kit/theme/EditorTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pictavo {

SwatchButton::SwatchButton(double width, double height, double cornerRadius,
                           std::function<void(QPainter &, const QRectF &)> draw, QWidget *parent)
    : QWidget(parent), corner_(cornerRadius), draw_(std::move(draw)) {
    setFixedSize(int(std::lround(width)), int(std::lround(height)));
    setCursor(Qt::PointingHandCursor);
}

void SwatchButton::setRingWidth(double width) {
    if (ringWidth_ == width)
        return;
    ringWidth_ = width;
    update();
}

void SwatchButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const double radius = std::min(corner_, std::min(r.width(), r.height()) / 2);
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    p.setClipPath(clip);
    if (draw_)
        draw_(p, r);
    if (ringWidth_ > 0) {
        const double h = ringWidth_ / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(EditorTheme::selRing(), ringWidth_));
        p.drawRoundedRect(r.adjusted(h, h, -h, -h), std::max(radius - h, 0.0),
                          std::max(radius - h, 0.0));
    }
}

void SwatchButton::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && onTap)
        onTap(false);
    e->accept();
}

void SwatchButton::mouseDoubleClickEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && onTap)
        onTap(true);
    e->accept();
}

} // namespace pictavo
