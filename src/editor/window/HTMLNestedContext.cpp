/*
 * Looks the target up in the parent canvas's document, and gives none once the parent is gone or
 * shows another canvas.
 */
#include "editor/window/HTMLNestedContext.h"

#include "canvas/CanvasView.h"
#include "editor/window/AnnotationEditor.h"

namespace pictavo {

std::optional<std::size_t> HTMLNestedContext::findTarget() const {
    if (!parent || !parentCanvas || parent->canvas() != parentCanvas.data())
        return std::nullopt;
    return target.find(parentCanvas->document());
}

} // namespace pictavo
