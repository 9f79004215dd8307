/*
 * Paints the shared pill face and, centred on it, a template image whose tint follows the enabled
 * and checked states.
 */
#include "kit/pills/PillToggleButton.h"

#include "kit/controls/PillFace.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace pictavo {

PillToggleButton::PillToggleButton(const QPixmap &templateImage, QWidget *parent)
    : EditorButton(parent), image_(templateImage) {
    setCheckable(true);
    setFixedSize(34, 28);
    connect(this, &QAbstractButton::toggled, this, [this] { appearanceChanged(); });
}

QColor PillToggleButton::fillColor() const {
    return PillFace::fill(isEnabled(), isHovered());
}

QColor PillToggleButton::tintColor() const {
    // Disabled wins over checked, so a button that is on loses its accent while disabled.
    if (!isEnabled())
        return EditorTheme::disabledText();
    return isChecked() ? EditorTheme::accent() : EditorTheme::textDim();
}

void PillToggleButton::paintContent(QPainter &p) {
    PillFace::paint(p, rect(), fillColor());
    const QPixmap tinted = KitIcons::tinted(image_, tintColor());
    if (tinted.isNull())
        return;
    // Logical size, not pixels: a 32-pixel image at ratio 2 counts as 16, leaving 9 at each side
    // of 34.
    const QSizeF s = tinted.deviceIndependentSize();
    p.drawPixmap(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), tinted);
}

} // namespace pictavo
