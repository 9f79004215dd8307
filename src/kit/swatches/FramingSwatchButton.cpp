/*
 * Paints a fixed-size rounded swatch and reports left-button presses to the owner's onPress. The
 * face shows the stored image when there is one and otherwise whatever the draw function paints,
 * with the selection ring on top. The setters only store state and ask for a repaint, so what is
 * visible is decided in paintEvent.
 */
#include "kit/swatches/FramingSwatchButton.h"

#include "kit/theme/EditorTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pictavo {

// The size is rounded up to whole pixels: 40.2 x 30 becomes 41 x 30.
FramingSwatchButton::FramingSwatchButton(QSizeF size, double radius, Draw draw, QWidget *parent)
    : QAbstractButton(parent), size_(int(std::ceil(size.width())), int(std::ceil(size.height()))),
      radius_(radius), draw_(std::move(draw)) {
    setFixedSize(size_);
    setCursor(Qt::PointingHandCursor);
}

void FramingSwatchButton::setCurrent(bool current) {
    if (current_ == current)
        return;
    current_ = current;
    update();
}

void FramingSwatchButton::setImage(const QImage &image) {
    image_ = image;
    update();
}

// The returned function holds copies of radius and arm, so it can outlive this call.
FramingSwatchButton::Draw FramingSwatchButton::dashedPlus(double radius, double arm) {
    return [radius, arm](QPainter &p, const QRectF &r) {
        QPen dash(EditorTheme::textFaint(), 1.2);
        // Qt counts dash lengths in pen widths, so dividing by 1.2 gives dashes of 4 and gaps of
        // 3.
        dash.setDashPattern({4 / 1.2, 3 / 1.2});
        p.setPen(dash);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
        QPen plus(EditorTheme::textDim(), 1.5);
        plus.setCapStyle(Qt::RoundCap);
        p.setPen(plus);
        const QPointF c = r.center();
        p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    };
}

void FramingSwatchButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath face;
    face.addRoundedRect(r, radius_, radius_);
    p.save();
    p.setClipPath(face);
    if (!image_.isNull()) {
        p.fillPath(face, EditorTheme::field());
        p.drawImage(r, image_);
    } else if (draw_) {
        draw_(p, r);
    }
    p.restore();
    if (current_) {
        p.setPen(QPen(EditorTheme::selRing(), 2));
        p.setBrush(Qt::NoBrush);
        // The 2-wide pen is centred on its path, so the inset of 1 keeps the whole ring inside the
        // widget.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius_ - 1, radius_ - 1);
    }
}

void FramingSwatchButton::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return QAbstractButton::mousePressEvent(e);
    e->accept();
    if (onPress)
        onPress(1);
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, hence the
// fixed count of 2.
void FramingSwatchButton::mouseDoubleClickEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return QAbstractButton::mouseDoubleClickEvent(e);
    e->accept();
    if (onPress)
        onPress(2);
}

} // namespace pictavo
