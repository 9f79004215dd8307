/*
 * Shows composition text as a child widget above the view. `show` stores the text, fonts and
 * colours, computes the layout from them and places the widget; `paintEvent` draws from that
 * stored state alone.
 */
#include "terminal/view/widget/MarkedTextOverlay.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::term {

MarkedTextOverlay::MarkedTextOverlay(QWidget *parent) : QWidget(parent) {
    // The pointer keeps reaching the view underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void MarkedTextOverlay::show(const QString &text, QSizeF cell, QPointF caretTopLeft,
                             const QFont &font, const std::optional<QFont> &wideFont,
                             const QColor &foreground, const QColor &background) {
    text_ = text.normalized(QString::NormalizationForm_C);
    font_ = font;
    wideFont_ = wideFont;
    foreground_ = foreground;
    background_ = background;
    // Reads font_ and wideFont_, so both are set before this call. paintEvent picks fonts by the
    // same test; a different choice there would put the glyphs off centre.
    layout_ = MarkedTextLayout::of(text_, cell.width(), [&](const QString &piece, bool wide) {
        return QFontMetricsF(wide && wideFont_ ? *wideFont_ : font_).horizontalAdvance(piece);
    });
    const QFontMetricsF metrics(font_);
    baseline_ = std::ceil(metrics.ascent());
    const int w = int(std::ceil(layout_.slotWidth));
    const int h = int(std::ceil(std::max(cell.height(), metrics.height())));
    const int parentWidth = parentWidget() ? parentWidget()->width() : w;
    // In a parent 100 wide, an overlay of 30 at caret 90 moves to 70. One wider than the parent
    // starts at 0 and is cut on the right.
    const int x = std::max(0, std::min(int(std::lround(caretTopLeft.x())), parentWidth - w));
    setGeometry(x, int(std::lround(caretTopLeft.y())), w, h);
    raise();
    QWidget::show();
    update();
}

void MarkedTextOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), background_);
    p.setPen(foreground_);
    for (const auto &piece : layout_.pieces) {
        p.setFont(piece.columns == 2 && wideFont_ ? *wideFont_ : font_);
        p.drawText(QPointF(piece.x, baseline_), piece.text);
    }
    p.fillRect(QRectF(0, height() - 1, layout_.slotWidth, 1), foreground_);
}

} // namespace pictavo::term
