/*
 * Shows a colour and turns clicks and choices into callbacks. choose goes through setColor before
 * it calls onPick, so a listener already reads the new colour from color(). Painting uses just the
 * stored colour, which is why setColor ends by asking for a repaint.
 */
#include "editor/framing/FramingColorWell.h"

#include "kit/color/swatches/SwatchColorControl.h"
#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace pictavo {

FramingColorWell::FramingColorWell(const QColor &initial, QSize size, QWidget *parent)
    : QToolButton(parent), color_(initial) {
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    QObject::connect(this, &QToolButton::clicked, this, [this] {
        if (onOpen)
            onOpen();
    });
}

void FramingColorWell::setColor(const QColor &color) {
    color_ = color;
    update();
}

void FramingColorWell::choose(const QColor &color) {
    setColor(color);
    if (onPick)
        onPick(color);
}

void FramingColorWell::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border on whole pixels and keeps it inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath face;
    face.addRoundedRect(r, 6, 6);
    p.fillPath(face, EditorTheme::field());
    const QRectF swatch = r.adjusted(4, 4, -4, -4);
    QPainterPath inner;
    inner.addRoundedRect(swatch, 3, 3);
    p.save();
    p.setClipPath(inner);
    // The checker is drawn only under a translucent colour, since an opaque one would cover it.
    if (color_.alphaF() < 1) {
        p.fillRect(swatch, Qt::white);
        SwatchColorControl::drawChecker(p, swatch, swatch.height() / 2);
    }
    p.fillRect(swatch, color_);
    p.restore();
    p.setPen(QPen(EditorTheme::fieldBorder(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(face);
}

} // namespace pictavo
