#pragma once

#include <QWidget>
#include <functional>

namespace pictavo {

// The colour picker's brightness bar: black to the wheel's colour at full brightness, with a
// knob at `bri`. A press or drag picks the brightness and calls `onChange`.
class BrightnessBar : public QWidget {
public:
    explicit BrightnessBar(QWidget *parent = nullptr);

    double hue = 0;
    double sat = 0;
    double bri = 1;
    std::function<void()> onChange;

    void pick(double x);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
};

} // namespace pictavo
