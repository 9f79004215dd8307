#pragma once

#include "document/Annotation.h"

namespace pictavo {

class PointerController;
struct PointerEvent;

// Drawing a new annotation with the active tool: a counter is placed by the press itself; the
// other tools grow a preview (the view state's `current`) from the press to the pointer, boxes
// squared and lines turned in 45-degree steps with Shift, shape corners snapped to the guides
// of the others, an object keeping its image's aspect; the release adds it (or hands a text,
// crop or object placement to its side) once the drag went beyond 3 points.
class CreateGesture {
public:
    explicit CreateGesture(PointerController &pointer) : p_(pointer) {}

    void press(const PointerEvent &e);
    void step(const PointerEvent &e);
    void release(const PointerEvent &e);

private:
    // The end of the drag as the tool constrains it.
    QPointF constrainedEnd(const Annotation &a, QPointF p, bool shift) const;
    // A shape's moving corner onto the nearest guide within reach (not with Shift).
    void snapEnd(Annotation &a, bool shift);
    // Adds `made` to the document with one undo step and selects it.
    void commit(Annotation made);

    PointerController &p_;
};

} // namespace pictavo
