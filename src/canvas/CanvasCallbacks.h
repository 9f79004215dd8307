#pragma once

#include "canvas/ViewCallbacks.h"
#include "canvas/interaction/DropCallbacks.h"
#include "canvas/interaction/PointerCallbacks.h"
#include "canvas/state/DocumentCallbacks.h"

namespace pictavo {

class CanvasView;

// Everything a canvas tells its editor, as one struct the editor fills and installs in one
// call: the document's changes, the pointer's gestures, the view's keys and the drops. Each part
// is declared once, beside the canvas object that holds and calls it. Any member may be empty;
// installing replaces all of them, empty ones included.
struct CanvasCallbacks : DocumentCallbacks, PointerCallbacks, ViewCallbacks, DropCallbacks {
    // Hands each part to the object of `canvas` that calls it.
    void installOn(CanvasView &canvas) const;
};

} // namespace pictavo
