#pragma once

#include "kit/slider/SliderCore.h"

#include <QWidget>
#include <functional>

namespace pictavo {

// The inspector's thin double-valued slider: a 4-point track with the filled part in the brand
// colour and a 13-point white knob. A press on the track moves the knob there; a press on the
// knob grabs it where it is. Reports every move with where it came from (press, drag, release,
// keyboard); values set by the owner do not report.
class IV2Slider : public QWidget {
public:
    static constexpr double knobDiameter = 13;

    explicit IV2Slider(QWidget *parent = nullptr);

    double minimum() const { return min_; }
    double maximum() const { return max_; }
    double value() const { return value_; }
    void setRange(double min, double max);
    void setValue(double v); // clamped to the range; repaints; no report

    std::function<void(double, SliderCore::Phase)> onMoved;

    QSize sizeHint() const override { return {40, 22}; }
    // The knob's centre for a value, in widget coordinates.
    double knobCentreX(double v) const;
    double valueAtX(double x) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void report(double v, SliderCore::Phase phase);

    double min_ = 0, max_ = 1, value_ = 0;
    double grabOffset_ = 0;
    bool tracking_ = false;
};

} // namespace pictavo
