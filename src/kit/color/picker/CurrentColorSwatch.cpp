/*
 * Paints the last colour given to setFill, while a drag carries what colorProvider returns at that
 * moment, so the owner must keep the two in step. Without a provider the swatch cannot be dragged.
 */
#include "kit/color/picker/CurrentColorSwatch.h"

#include "kit/color/picker/ColorDrag.h"

#include <QMouseEvent>
#include <QPainter>

namespace pictavo {

CurrentColorSwatch::CurrentColorSwatch(QWidget *parent) : QWidget(parent) {}

void CurrentColorSwatch::setFill(const QColor &color) {
    fill_ = color;
    update();
}

void CurrentColorSwatch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill_);
    p.setPen(QPen(QColor(255, 255, 255, 51), 1));
    // The half-pixel inset keeps the 1-wide outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void CurrentColorSwatch::mousePressEvent(QMouseEvent *e) {
    down_ = e->scenePosition();
}

void CurrentColorSwatch::mouseMoveEvent(QMouseEvent *e) {
    if (!(e->buttons() & Qt::LeftButton) || !colorProvider)
        return;
    if (ColorDrag::beyondThreshold(down_, e->scenePosition()))
        ColorDrag::start(this, colorProvider());
}

} // namespace pictavo
