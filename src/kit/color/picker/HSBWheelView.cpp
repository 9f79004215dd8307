/*
 * Maps the mouse to hue and saturation and draws the wheel with its marker; brightness is set by
 * the owner and only changes the bitmap. Drawing and picking use PickerGeometry with the same
 * bounds, so the marker lands under a pointer inside the circle.
 */
#include "kit/color/picker/HSBWheelView.h"

#include "kit/color/picker/PickerGeometry.h"
#include "kit/color/picker/WheelImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace pictavo {

HSBWheelView::HSBWheelView(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void HSBWheelView::pick(const QPointF &point) {
    const auto hs = PickerGeometry::wheelPick(point, QRectF(rect()));
    hue = hs.hue;
    sat = hs.sat;
    update();
    // The handler gets no arguments and reads the members, so they must be set before this call.
    if (onChange)
        onChange();
}

void HSBWheelView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF sq = PickerGeometry::wheelSquare(QRectF(rect()));
    if (sq.width() <= 0)
        return;
    // Size in device pixels, at least 64: a 208-wide wheel at a pixel ratio of 2 asks for 416.
    const int px = int(std::lround(std::max(64.0, sq.width() * devicePixelRatioF())));
    p.drawImage(sq, WheelImage::wheelImage(px, bri));
    p.setPen(QPen(QColor(0, 0, 0, 64), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(sq);
    const QPointF m = PickerGeometry::wheelPoint(hue, sat, QRectF(rect()));
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(m, 6, 6);
    p.setPen(QPen(QColor(0, 0, 0, 128), 1));
    // The white ring covers radii 5 to 7 and this one 7 to 8, so they meet without overlapping.
    p.drawEllipse(m, 7.5, 7.5);
}

void HSBWheelView::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        pick(e->position());
}

void HSBWheelView::mouseMoveEvent(QMouseEvent *e) {
    if (e->buttons() & Qt::LeftButton)
        pick(e->position());
}

} // namespace pictavo
