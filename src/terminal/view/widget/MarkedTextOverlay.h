#pragma once

#include "terminal/view/widget/MarkedTextLayout.h"

#include <QColor>
#include <QFont>
#include <QWidget>
#include <optional>

namespace pictavo::term {

// The composition of an input method, drawn over the caret's cells: the terminal's background
// under the cells it covers, each character centred in its cells, and an underline.
class MarkedTextOverlay : public QWidget {
public:
    explicit MarkedTextOverlay(QWidget *parent);

    // Lays `text` out on cells of `cell` size and places the overlay with its first cell at
    // `caretTopLeft`, kept inside the parent.
    void show(const QString &text, QSizeF cell, QPointF caretTopLeft, const QFont &font,
              const std::optional<QFont> &wideFont, const QColor &foreground,
              const QColor &background);
    const MarkedTextLayout &layout() const { return layout_; }
    const QString &text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MarkedTextLayout layout_;
    QString text_;
    QFont font_;
    std::optional<QFont> wideFont_;
    QColor foreground_;
    QColor background_;
    double baseline_ = 0;
};

} // namespace pictavo::term
