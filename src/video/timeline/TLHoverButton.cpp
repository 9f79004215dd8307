/*
 * Paints a button's highlight and its icon, title or both, and tracks the pointer to decide on the
 * highlight. Enter and leave events change the hover flag and request a repaint, and
 * paintContent() asks fillColor() what to fill before drawing the content on top.
 */
#include "video/timeline/TLHoverButton.h"

#include "kit/theme/EditorTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

TLHoverButton::TLHoverButton(QWidget *parent) : EditorButton(parent) {}

// Passing nullopt removes the fixed highlight and lets the hover fill show again.
void TLHoverButton::setPersistentBg(std::optional<QColor> colour) {
    persistentBg_ = std::move(colour);
    update();
}

std::optional<QColor> TLHoverButton::fillColor() const {
    // Tested first, so a fixed highlight neither brightens under the pointer nor vanishes when the
    // button is disabled.
    if (persistentBg_)
        return persistentBg_;
    if (hovering_ && isEnabled())
        return QColor::fromRgbF(1, 1, 1, 0.08f);
    return std::nullopt;
}

void TLHoverButton::paintContent(QPainter &p) {
    if (const auto fill = fillColor()) {
        // The highlight stays inside the contents margins, while icon and title are centred on the
        // whole widget. Unequal margins therefore shift the two against each other.
        const QMargins m = contentsMargins();
        const QRectF r(m.left(), m.top(), width() - m.left() - m.right(),
                       height() - m.top() - m.bottom());
        QPainterPath path;
        path.addRoundedRect(r, 5, 5);
        // Saved so that antialiasing does not carry over into the content drawing.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, *fill);
        p.restore();
    }
    // The button's own content over the highlight: its icon, else its title.
    const QColor tint = isEnabled() ? EditorTheme::text() : EditorTheme::disabledText();
    if (!icon().isNull() && !text().isEmpty()) {
        // A named tool: the symbol before its title, or after it (a menu's chevron).
        const QPixmap pm = icon().pixmap(iconSize(), devicePixelRatio(),
                                         isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The size in points, not pixels: at a device ratio of 2, a pixmap 32 pixels wide counts
        // as 16.
        const QSizeF s = pm.deviceIndependentSize();
        const double gap = 4;
        const double textW = QFontMetricsF(font()).horizontalAdvance(text());
        const double total = s.width() + gap + textW;
        // Icon, gap and title are centred as one group. In 100 points with a 16-point icon and a
        // 40-point title, the group is 60 wide and starts at 20, putting the title at 40. With the
        // icon last, the title starts at 20 and the icon at 64.
        const double left = (width() - total) / 2;
        // A dynamic property; a button that never sets it reads as false and gets its icon first.
        const bool after = property("iconAfterTitle").toBool();
        const double iconX = after ? left + textW + gap : left;
        const double textX = after ? left : left + s.width() + gap;
        p.drawPixmap(QPointF(iconX, (height() - s.height()) / 2), pm);
        p.setPen(tint);
        p.setFont(font());
        // The extra point keeps a fractional text width from clipping the last letter.
        p.drawText(QRectF(textX, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    } else if (!icon().isNull()) {
        const QPixmap pm = icon().pixmap(iconSize(), devicePixelRatio(),
                                         isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const QSizeF s = pm.deviceIndependentSize();
        p.drawPixmap(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), pm);
    } else if (!text().isEmpty()) {
        p.setPen(tint);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
}

void TLHoverButton::enterEvent(QEnterEvent *e) {
    EditorButton::enterEvent(e);
    // An enter while disabled is not remembered, so enabling the button later does not light it
    // until the pointer enters again.
    if (isEnabled()) {
        hovering_ = true;
        update();
    }
}

void TLHoverButton::leaveEvent(QEvent *e) {
    EditorButton::leaveEvent(e);
    // Cleared even when disabled, or a button disabled under the pointer would light up again once
    // enabled.
    hovering_ = false;
    update();
}

} // namespace pictavo
