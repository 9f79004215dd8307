#pragma once

#include "canvas/interaction/DragMode.h"

namespace pictavo {

class HitTester;
class PointerController;
struct PointerEvent;

// Reshaping by handles: the handles of the single selection (shape handles, anchors and their
// direction knobs, corner-radius knobs, the rotation knob) and the corners of the
// multi-selection's box.
class HandleGesture {
public:
    explicit HandleGesture(PointerController &pointer) : p_(pointer) {}

    // A press on a handle of the single, unlocked selection; false when none is within reach.
    bool pressSingle(const HitTester &hits, const PointerEvent &e);
    // Arms the group resize when `p` lies within 8 screen points of a corner of `box`.
    bool pressGroupCorner(const QRectF &box, QPointF p);

    void step(const drag::Handle &m, const PointerEvent &e);
    void step(const drag::GroupResize &m, const PointerEvent &e);

private:
    // Command picks corners, Option on a rect cycles the corner's style, a plain press starts
    // the radius drag.
    bool pressLiveCorner(const PointerEvent &e, std::size_t index, int corner);

    PointerController &p_;
};

} // namespace pictavo
