#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

namespace pictavo {

// The picker's swatch of the current colour; dragging it carries the colour (into a well or any
// application that takes colours).
class CurrentColorSwatch : public QWidget {
public:
    explicit CurrentColorSwatch(QWidget *parent = nullptr);

    std::function<QColor()> colorProvider;
    void setFill(const QColor &color);
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;

private:
    QColor fill_ = Qt::black;
    QPointF down_;
};

} // namespace pictavo
