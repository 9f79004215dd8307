/*
 * Sizes a badge to its text plus insets and paints it from the same stored style, so the two
 * agree.
 */
#include "kit/controls/TextBadge.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pictavo {

TextBadge::TextBadge(const QString &text, const Style &style, QWidget *parent)
    : QWidget(parent), text_(text), style_(style) {
    resize(sizeHint());
}

QSize TextBadge::sizeHint() const {
    const QFontMetricsF fm(style_.font);
    const QMarginsF &m = style_.insets;
    // Rounded up so that a fraction does not cut the text: a width of 40.2 with insets of 6 and 6
    // gives 53.
    return {int(std::ceil(fm.horizontalAdvance(text_) + m.left() + m.right())),
            int(std::ceil(fm.height() + m.top() + m.bottom()))};
}

void TextBadge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half the outline's width, which keeps the stroke inside the widget; without an outline the
    // fill reaches the edges.
    const double inset = style_.border ? 0.5 : 0;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), style_.radius,
                        style_.radius);
    p.fillPath(path, style_.fill);
    if (style_.border) {
        p.setPen(QPen(*style_.border, 1));
        p.drawPath(path);
    }
    p.setFont(style_.font);
    p.setPen(style_.text);
    p.drawText(QRectF(rect()).marginsRemoved(style_.insets), Qt::AlignCenter, text_);
}

} // namespace pictavo
