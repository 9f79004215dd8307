/*
 * Draws a title and a down chevron on the shared pill face, with the title passed through LE on
 * entry and cut with an ellipsis when the pill is too narrow for it.
 */
#include "kit/pills/PulldownPill.h"

#include "foundation/Localization.h"
#include "kit/controls/PillFace.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace pictavo {

PulldownPill::PulldownPill(const QString &title, QWidget *parent)
    : PulldownPill(title, EditorTheme::font(12, QFont::Medium), EditorTheme::text(), parent) {}

PulldownPill::PulldownPill(const QString &title, const QFont &font, const QColor &textColor,
                           QWidget *parent)
    : EditorButton(parent), font_(font), normalTextColor_(textColor) {
    setPillTitle(title);
}

void PulldownPill::setPillTitle(const QString &title) {
    setText(LE(title));
    // text() already holds the result of LE, so screen readers get the same words as the eye.
    setAccessibleName(text());
    update();
}

QColor PulldownPill::fillColor() const {
    return PillFace::fill(isEnabled(), isHovered());
}

QColor PulldownPill::labelColor() const {
    return isEnabled() ? normalTextColor_ : EditorTheme::disabledText();
}

QColor PulldownPill::chevronColor() const {
    return isEnabled() ? EditorTheme::textDim() : EditorTheme::disabledText();
}

QSize PulldownPill::sizeHint() const {
    // Left margin 10, gap 5, 10 for the chevron, right margin 9: a 60-wide title asks for 94, and
    // with a 9-wide chevron paintContent leaves it 61.
    return {QFontMetrics(font_).horizontalAdvance(text()) + 10 + 5 + 10 + 9, 26};
}

void PulldownPill::paintContent(QPainter &p) {
    PillFace::paint(p, rect(), fillColor());

    const QPixmap chevron = KitIcons::symbol(QStringLiteral("chevron.down"), 9, chevronColor());
    // A missing symbol still reserves 9, so the title keeps its place.
    const double chevronW = chevron.isNull() ? 9 : chevron.deviceIndependentSize().width();
    const double chevronX = width() - 9 - chevronW;
    if (!chevron.isNull())
        p.drawPixmap(QPointF(chevronX, (height() - chevron.deviceIndependentSize().height()) / 2),
                     chevron);
    p.setFont(font_);
    p.setPen(labelColor());
    const QRectF label(10, 0, std::max(chevronX - 5 - 10, 0.0), height());
    p.drawText(label, Qt::AlignCenter,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(label.width())));
}

} // namespace pictavo
