/*
 * Splits one set of callbacks into its base parts and assigns each to the canvas object of
 * matching type.
 */
#include "canvas/CanvasCallbacks.h"

#include "canvas/CanvasView.h"

namespace pictavo {

void CanvasCallbacks::installOn(CanvasView &canvas) const {
    static_cast<DocumentCallbacks &>(canvas.document()) = *this;
    static_cast<PointerCallbacks &>(canvas.pointer()) = *this;
    static_cast<ViewCallbacks &>(canvas) = *this;
    static_cast<DropCallbacks &>(canvas.drops()) = *this;
}

} // namespace pictavo
