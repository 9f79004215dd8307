#pragma once

#include "canvas/interaction/DragMode.h"

namespace pictavo {

class PointerController;
struct PointerEvent;

// The rubber band the select tool draws from empty canvas: the press clears the selection and
// the card's, the release selects every annotation whose bounds the band touches, whole groups.
class RubberBandGesture {
public:
    explicit RubberBandGesture(PointerController &pointer) : p_(pointer) {}

    void press(const PointerEvent &e);
    void step(const PointerEvent &e);
    // Only after a drag step has made the band.
    void release();

private:
    PointerController &p_;
};

} // namespace pictavo
