#pragma once

#include "kit/slider/IV2Slider.h"

#include <functional>
#include <vector>

namespace pictavo {

// A stand-alone slider that catches detents by the same rule as the slider row (the nearest, the
// earlier on a tie, at most `detentRadius` away), then forwards the move to its client.
class DetentSlider : public IV2Slider {
public:
    explicit DetentSlider(QWidget *parent = nullptr);

    std::vector<double> detents;
    double detentRadius = 0;
    // Called after the detent rule with the slider's resulting value.
    std::function<void(double, SliderCore::Phase)> onForward;
};

} // namespace pictavo
