/*
 * Implements a clickable swatch whose face is painted by a supplied function and cached in a
 * pixmap. setDrawing() drops the cache and paintEvent() refills it, while the selection ring is
 * drawn over it, so a ring change leaves the face alone. Mouse and menu events go out through
 * onTap and onDelete.
 */
#include "kit/color/swatches/SwatchButton.h"

#include "foundation/Localization.h"
#include "kit/theme/EditorTheme.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pictavo {

SwatchButton::SwatchButton(double width, double height, double cornerRadius, Drawing draw,
                           QWidget *parent)
    : QWidget(parent), corner_(cornerRadius), draw_(std::move(draw)) {
    setFixedSize(int(std::lround(width)), int(std::lround(height)));
    setCursor(Qt::PointingHandCursor);
}

void SwatchButton::setDrawing(Drawing draw, const QString &key) {
    // An empty key never matches, so a drawing passed without one is always taken.
    if (!key.isEmpty() && key == key_)
        return;
    key_ = key;
    draw_ = std::move(draw);
    face_ = QPixmap();
    update();
}

void SwatchButton::setRingWidth(double width) {
    if (ringWidth_ == width)
        return;
    ringWidth_ = width;
    update();
}

void SwatchButton::paintEvent(QPaintEvent *) {
    const QRectF r(rect());
    // Caps the radius at half the shorter side. A 25-pixel button with corner 12.625 gets 12.5, a
    // full circle.
    const double radius = std::min(corner_, std::min(r.width(), r.height()) / 2);
    const double dpr = devicePixelRatioF();
    // The face is drawn once per drawing and size; a repaint only copies it.
    if (face_.isNull() || face_.size() != (size() * dpr) || face_.devicePixelRatio() != dpr) {
        face_ = QPixmap(size() * dpr);
        face_.setDevicePixelRatio(dpr);
        face_.fill(Qt::transparent);
        // This painter ends with the block, before face_ is drawn to the widget.
        QPainter f(&face_);
        f.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(r, radius, radius);
        f.setClipPath(clip);
        if (draw_)
            draw_(f, r);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, face_);
    if (ringWidth_ > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        // The stroke is centred on its path, so moving in by half its width keeps it inside. For a
        // ring of 2.5 and radius 12.5, the path radius is 11.25.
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

void SwatchButton::contextMenuEvent(QContextMenuEvent *e) {
    if (!onDelete) {
        QWidget::contextMenuEvent(e);
        return;
    }
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The grid a deletion rebuilds drops its swatches later, never inside this call.
    menu->addAction(LE(deleteTitle), this, [action = onDelete] { action(); });
    // popup() returns at once, which is why the menu lives on the heap and deletes itself on
    // closing.
    menu->popup(e->globalPos());
    e->accept();
}

} // namespace pictavo
