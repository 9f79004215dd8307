/*
 * Turns one video object into a looping source: the annotation is copied out, its source in point
 * changed, and the copy stored back whole before the redraw.
 */
#include "canvas/automation/LoopSource.h"

#include "canvas/CanvasView.h"

namespace pictavo::LoopSource {

void debugSetLoopSource(CanvasView &view, std::int64_t index) {
    CanvasDocument &doc = view.document();
    if (index < 0 || index >= std::int64_t(doc.annotations().size()))
        return;
    Annotation a = doc.annotations()[std::size_t(index)];
    if (a.videoObjectPath.isEmpty())
        return;
    a.videoSrcIn = -1;
    doc.replaceAnnotation(std::size_t(index), std::move(a));
    view.update();
}

} // namespace pictavo::LoopSource
