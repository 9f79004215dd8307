#pragma once

#include <QWidget>
#include <functional>

namespace pictavo {

// The hue and saturation wheel of the colour picker, drawn from the shared wheel bitmap at the
// current brightness with a ring marker at (hue, sat). A press or drag picks hue and saturation
// and calls `onChange`.
class HSBWheelView : public QWidget {
public:
    explicit HSBWheelView(QWidget *parent = nullptr);

    double hue = 0;
    double sat = 0;
    double bri = 1;
    std::function<void()> onChange;

    // Sets hue and saturation from a point in view coordinates, redraws and reports.
    void pick(const QPointF &point);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
};

} // namespace pictavo
