// The pointer's handle steps, its leader and pen presses and its tool change: the parts of
// PointerController that hand over to the handle step, the group resize and the path tools.

#include "canvas/interaction/PointerController.h"
#include "canvas/interaction/handles/GroupResize.h"
#include "canvas/interaction/handles/HandleStep.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/state/CanvasDocument.h"

namespace pictavo {

void PointerController::installHandleSteps() {
    applyHandle = [this](const Annotation &a, int handle, QPointF p) {
        return HandleStep::applyHandle(a, handle, p, doc_.layout().contentScale);
    };
    handleAnchor = [](const Annotation &a, int handle) {
        return HandleStep::handleAnchor(a, handle);
    };
    applyGroupResize = [this](const drag::Originals &originals, const QRectF &start, int corner,
                              QPointF cursor) {
        GroupResize::apply(doc_, originals, start, corner, cursor);
        if (onStyleLiveUpdate)
            onStyleLiveUpdate();
    };
    leaderPress = [this](const PointerEvent &e) { paths_.leaderPress(e); };
    penPress = [this](const PointerEvent &e) { paths_.penPress(e); };
    buildingPath = [this] { return paths_.building(); };
}

bool PointerController::pressEditHandle(const PointerEvent &e) {
    if (!editingHandleHit || !editingDraft)
        return false;
    const std::optional<int> handle = editingHandleHit(e.doc, viewScale());
    if (!handle)
        return false;
    std::optional<Annotation> draft = editingDraft();
    if (!draft)
        return false;
    // The press resizes the open editor; it neither commits the text nor starts another gesture.
    editHandleIndex_ = handle;
    editHandleOriginal_ = std::move(draft);
    return true;
}

void PointerController::setTool(Tool next) {
    if (doc_.commitTextField)
        doc_.commitTextField();
    paths_.toolChanging(next);
    if (cropMode) {
        if (exitCropMode)
            exitCropMode();
        else
            cropMode.reset();
    }
    tool = next;
    redraw();
}

} // namespace pictavo
