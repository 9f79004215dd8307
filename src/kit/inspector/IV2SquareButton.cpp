/*
 * Paints a fixed 28 by 28 button in two layers: a rounded background whose colour follows the
 * enabled and hover state, then the icon or, when there is none, a stroked glyph, both in one ink
 * colour. The colours, radius and glyph are plain public fields read during painting, so assigning
 * one does not by itself schedule a repaint.
 */
#include "kit/inspector/IV2SquareButton.h"

#include "kit/inspector/IV2.h"
#include "kit/theme/EditorTheme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

IV2SquareButton::IV2SquareButton(QWidget *parent)
    : EditorButton(parent), bgColor(IV2::fillTint()), tint(IV2::textSecondary()) {
    setFixedSize(28, 28);
}

void IV2SquareButton::paintContent(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = !isEnabled()  ? EditorTheme::disabledFill()
                        : isHovered() ? EditorTheme::hover()
                                      : bgColor;
    QPainterPath bg;
    bg.addRoundedRect(QRectF(rect()), bgRadius, bgRadius);
    p.fillPath(bg, fill);
    const QColor ink = isEnabled() ? tint : EditorTheme::disabledText();
    if (!icon().isNull()) {
        const QSize s = iconSize();
        const QPixmap pm = IV2::tinted(icon().pixmap(s, devicePixelRatioF()), ink);
        p.drawPixmap(
            QRect((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()),
            pm);
        return;
    }
    const QPointF c = QRectF(rect()).center();
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::chevronUp:
    case Glyph::chevronDown: {
        // y grows downward, so d = 1 puts the tip below the ends: around the centre (14, 14) the
        // points are (10, 12), (14, 16), (18, 12). d = -1 mirrors them.
        const double d = glyph == Glyph::chevronUp ? -1 : 1;
        QPainterPath v;
        v.moveTo(c.x() - 4, c.y() - 2 * d);
        v.lineTo(c.x(), c.y() + 2 * d);
        v.lineTo(c.x() + 4, c.y() - 2 * d);
        p.drawPath(v);
        break;
    }
    case Glyph::pin:
    case Glyph::pinSlash: {
        // Head, collar and needle of a push pin, leaning right.
        p.save();
        p.translate(c);
        p.rotate(40);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(-3, -6, 6, 5), 1.5, 1.5);
        p.drawLine(QPointF(-4.5, -1), QPointF(4.5, -1));
        p.drawLine(QPointF(0, -1), QPointF(0, 6));
        p.restore();
        // Drawn after restore, so the slash runs from (8, 8) to (20, 20) in widget coordinates
        // instead of turning with the pin.
        if (glyph == Glyph::pinSlash)
            p.drawLine(QPointF(c.x() - 6, c.y() - 6), QPointF(c.x() + 6, c.y() + 6));
        break;
    }
    case Glyph::none:
        break;
    }
}

} // namespace pictavo
