#include "video/timeline/TLHoverButton.h"

#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace pictavo {

TLHoverButton::TLHoverButton(QWidget *parent) : EditorButton(parent) {}

void TLHoverButton::setPersistentBg(std::optional<QColor> colour) {
    persistentBg_ = std::move(colour);
    update();
}

std::optional<QColor> TLHoverButton::fillColor() const {
    if (persistentBg_)
        return persistentBg_;
    if (hovering_ && isEnabled())
        return QColor::fromRgbF(1, 1, 1, 0.08f);
    return std::nullopt;
}

void TLHoverButton::paintContent(QPainter &p) {
    if (const auto fill = fillColor()) {
        const QMargins m = contentsMargins();
        const QRectF r(m.left(), m.top(), width() - m.left() - m.right(),
                       height() - m.top() - m.bottom());
        QPainterPath path;
        path.addRoundedRect(r, 5, 5);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, *fill);
        p.restore();
    }
    // The button's own content over the highlight: its icon, else its title.
    const QColor tint = isEnabled() ? EditorTheme::text() : EditorTheme::disabledText();
    if (!icon().isNull()) {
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
    if (isEnabled()) {
        hovering_ = true;
        update();
    }
}

void TLHoverButton::leaveEvent(QEvent *e) {
    EditorButton::leaveEvent(e);
    hovering_ = false;
    update();
}

} // namespace pictavo
