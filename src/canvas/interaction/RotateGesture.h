#pragma once

#include "canvas/interaction/DragMode.h"

namespace pictavo {

class PointerController;
struct PointerEvent;

// Turning annotations: the whole multi-selection about its box's centre by the knob 32 screen
// points above the box, and one annotation by its own rotation knob; Shift turns in 15-degree
// steps.
class RotateGesture {
public:
    explicit RotateGesture(PointerController &pointer) : p_(pointer) {}

    // Arms the group rotation when `p` lies within 11 screen points of the knob above `box`.
    bool pressGroup(const QRectF &box, QPointF p);
    void step(const drag::GroupRotate &m, const PointerEvent &e);
    // The single selection `index` turned to where the pointer points from its centre.
    void stepKnob(std::size_t index, const Annotation &original, const PointerEvent &e);

private:
    PointerController &p_;
};

} // namespace pictavo
