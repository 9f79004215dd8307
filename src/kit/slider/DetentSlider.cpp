/*
 * Snaps a reported move to a detent and stores it before forwarding.
 */
#include "kit/slider/DetentSlider.h"

namespace pictavo {

DetentSlider::DetentSlider(QWidget *parent) : IV2Slider(parent) {
    onMoved = [this](double v, SliderCore::Phase phase) {
        if (const auto d = SliderCore::detentFor(v, detents, detentRadius))
            v = *d;
        // setValue clamps, so value() below can differ from v.
        setValue(v);
        if (onForward)
            onForward(value(), phase);
    };
}

} // namespace pictavo
