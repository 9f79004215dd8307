#pragma once

#include <QWidget>
#include <functional>

namespace pictavo {

// One swatch of a colour grid: a circle (or a rounded tile) painted by its drawing block, with
// the selection ring drawn as a border when selected. A press taps it; the second press of a
// double click taps it again, flagged as a double click.
class SwatchButton : public QWidget {
public:
    SwatchButton(double width, double height, double cornerRadius,
                 std::function<void(QPainter &, const QRectF &)> draw, QWidget *parent = nullptr);

    std::function<void(bool doubleClick)> onTap;
    long long tag = 0;

    void setRingWidth(double width);
    double ringWidth() const { return ringWidth_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    double corner_;
    std::function<void(QPainter &, const QRectF &)> draw_;
    double ringWidth_ = 0;
};

} // namespace pictavo
