/*
 * Sizes and paints a push button from its text, using one font for both so that the measured width
 * fits the drawn title.
 */
#include "kit/controls/SheetTextButton.h"

#include "kit/controls/PillFace.h"
#include "kit/theme/EditorTheme.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace pictavo {

namespace {

QFont titleFont() {
    return EditorTheme::font(11.5);
}

} // namespace

SheetTextButton::SheetTextButton(const QString &title, QWidget *parent) : EditorButton(parent) {
    setText(title);
}

QSize SheetTextButton::sizeHint() const {
    // The 24 leaves 12 points on each side: a title 60 wide gives 84, one 30 wide gives 54 and is
    // raised to 72.
    return {std::max(72, QFontMetrics(titleFont()).horizontalAdvance(text()) + 24), 22};
}

void SheetTextButton::paintContent(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    PillFace::paint(p, QRectF(rect()), PillFace::fill(isEnabled(), isHovered() || isDown()), 6);
    p.setFont(titleFont());
    p.setPen(isEnabled() ? EditorTheme::text() : EditorTheme::disabledText());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace pictavo
