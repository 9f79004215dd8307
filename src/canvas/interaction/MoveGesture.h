#pragma once

#include "canvas/interaction/DragMode.h"

namespace pictavo {

class PointerController;
struct PointerEvent;

// Moving what is grabbed: the selection (or, with Option, copies of it) following the pointer
// once it has travelled 3 screen points, with Shift along the dominant axis and, for a single
// annotation, snapped to the guides of the others; the lens or monitor of a scoped magnifier.
class MoveGesture {
public:
    explicit MoveGesture(PointerController &pointer) : p_(pointer) {}

    // Arms the move of the selection's unlocked annotations.
    void press();
    // Appends copies of the selection (new identities, no counter number, unlocked), selects
    // them and arms their move.
    void pressDuplicate();
    // Arms the move of the lens or the monitor of the single selected scoped magnifier `index`
    // when `p` lies in one of them; false otherwise.
    bool pressScope(std::size_t index, QPointF p);

    void step(const drag::Move &m, const PointerEvent &e);
    void step(const drag::MagnifierScopeMove &m, const PointerEvent &e);

private:
    PointerController &p_;
};

} // namespace pictavo
