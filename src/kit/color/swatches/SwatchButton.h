#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace pictavo {

// One swatch of a colour grid: a circle (or a rounded tile) painted by its drawing block, with
// the selection ring drawn as a border when selected. A press taps it; the second press of a
// double click taps it again, flagged as a double click. A swatch that can be deleted offers
// that in its context menu only, so that every point of its face picks it.
class SwatchButton : public QWidget {
public:
    using Drawing = std::function<void(QPainter &, const QRectF &)>;

    SwatchButton(double width, double height, double cornerRadius, Drawing draw,
                 QWidget *parent = nullptr);

    // Replaces the drawing and repaints, unless `key` (what the drawing shows) is the one the
    // button shows already.
    void setDrawing(Drawing draw, const QString &key = {});

    std::function<void(bool doubleClick)> onTap;
    long long tag = 0;
    // When set, the context menu holds one item titled `deleteTitle` (a source text, shown
    // localised) that calls it.
    std::function<void()> onDelete;
    QString deleteTitle;

    void setRingWidth(double width);
    double ringWidth() const { return ringWidth_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void contextMenuEvent(QContextMenuEvent *) override;

private:
    double corner_;
    Drawing draw_;
    QString key_;
    QPixmap face_;
    double ringWidth_ = 0;
};

} // namespace pictavo
