/*
 * Edits keyframes and their timing through the view's document. Both functions work on a copy of
 * the annotation: one changes the copy and puts it back, the other keeps it as the state before
 * the edit.
 */
#include "canvas/CanvasViewKeyframes.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/SelectionStyle.h"

namespace pictavo::CanvasViewKeyframes {

void deleteKeyframe(CanvasView &view, std::int64_t index, std::int64_t key) {
    CanvasDocument &document = view.document();
    const auto &list = document.annotations();
    if (index < 0 || std::uint64_t(index) >= list.size())
        return;
    Annotation changed = list[std::size_t(index)];
    if (key < 0 || std::uint64_t(key) >= changed.animKeys.size())
        return;
    // Recorded after both index checks and before the replacement, so undo returns to the state
    // that still has the keyframe.
    document.recordUndo();
    changed.animKeys.erase(changed.animKeys.begin() + key);
    // A loop without keyframes would have nothing to repeat.
    if (changed.animKeys.empty())
        changed.animLoop.reset();
    document.replaceAnnotation(std::size_t(index), std::move(changed));
    view.update();
    if (view.styles().onStyleLiveUpdate)
        view.styles().onStyleLiveUpdate();
}

bool retime(CanvasView &view, std::int64_t index, const std::function<bool()> &write) {
    const auto &list = view.document().annotations();
    // An index without an annotation still runs the edit; there is just nothing to compare and
    // redraw.
    if (index < 0 || std::uint64_t(index) >= list.size())
        return write();
    // A copy, not a reference, since write changes the list it would point into.
    const Annotation before = list[std::size_t(index)];
    if (!write())
        return false;
    view.refreshRetimedAnnotation(std::size_t(index), before);
    return true;
}

} // namespace pictavo::CanvasViewKeyframes
