/*
 * Draws the session text in the font and colour given to setLook(), which also tells the layout
 * that the wanted width has changed.
 */
#include "editor/terminal/PaneSessionButton.h"

#include <QFontMetricsF>
#include <QPainter>

namespace pictavo {

PaneSessionButton::PaneSessionButton(QWidget *parent) : EditorButton(parent) {
    // Ignored lets the layout go below the size hint's width; paintContent() then shortens the
    // text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void PaneSessionButton::setLook(const QString &text, const QFont &font, const QColor &color) {
    setText(text);
    font_ = font;
    color_ = color;
    updateGeometry();
    update();
}

QSize PaneSessionButton::sizeHint() const {
    // The 2 makes up for the fraction that int() cuts off: 80.6 gives 82.
    return QSize(int(QFontMetricsF(font_).horizontalAdvance(text())) + 2, 23);
}

void PaneSessionButton::paintContent(QPainter &p) {
    p.setFont(font_);
    p.setPen(color_);
    const QString shown = QFontMetricsF(font_).elidedText(text(), Qt::ElideMiddle, width());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace pictavo
