/*
 * Reports positions and sizes in canvas terms and changes selected annotations through the pointer
 * controller's applyGroupResize and applyHandle callbacks; without the callback an operation
 * changes nothing. Both group operations take the selection's box from the hit tester and share
 * resizeGroupTo, which records an undo step and hands over copies of the originals.
 * debugDragHandle replaces a single annotation and records no step itself. The operations that
 * change something call view.refresh() last, once the document holds the new state.
 */
#include "canvas/automation/GeometryOps.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/SelectionOps.h"
#include "canvas/interaction/HitTesting.h"
#include "document/transform/AnnotationTransform.h"

#include <algorithm>
#include <map>

namespace pictavo::GeometryOps {

namespace {

using json = nlohmann::json;

// The selected, valid annotations by index: what a group resize starts from.
std::map<std::int64_t, Annotation> groupOriginals(const CanvasDocument &doc) {
    std::map<std::int64_t, Annotation> originals;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && static_cast<std::size_t>(i) < doc.annotations().size())
            originals.emplace(i, doc.annotations()[static_cast<std::size_t>(i)]);
    return originals;
}

bool resizeGroupTo(CanvasView &view, const QRectF &box, int corner, QPointF cursor) {
    // Checked before recording, so a missing callback leaves no undo step behind.
    if (!view.pointer().applyGroupResize)
        return false;
    // Recorded before the resize, so that the step holds the state to return to.
    view.document().recordUndo();
    view.pointer().applyGroupResize(groupOriginals(view.document()), box, corner, cursor);
    return true;
}

} // namespace

json debugImageOriginXY(const CanvasView &view) {
    const CanvasDocument &doc = view.document();
    // The canvas point where the document's (0, 0) lies; annotation coordinates are scaled and
    // then counted from here.
    const QPointF origin = doc.layout().documentAnchor(doc.effectiveContentRect());
    return {origin.x(), origin.y()};
}

json debugAnnWorldStart(const CanvasView &view, std::int64_t index) {
    const CanvasDocument &doc = view.document();
    if (index < 0 || static_cast<std::size_t>(index) >= doc.annotations().size())
        return json::array();
    const QPointF p = doc.layout().toCanvas(
        doc.annotations()[static_cast<std::size_t>(index)].start, doc.effectiveContentRect());
    return {p.x(), p.y()};
}

json debugSelectionInfo(const CanvasView &view) {
    const CanvasDocument &doc = view.document();
    json info{{"selection", SelectionOps::debugSelectionIndices(view)}};
    if (doc.selection().size() == 1) {
        const std::int64_t i = *doc.selection().begin();
        // The size is given as shown on the canvas: a font size of 24 at content scale 0.5 reports
        // 12. The key is left out unless exactly one valid annotation is selected.
        if (i >= 0 && static_cast<std::size_t>(i) < doc.annotations().size())
            info["fontSizePt"] = doc.annotations()[static_cast<std::size_t>(i)].fontSize *
                                 std::max(doc.layout().contentScale, 0.05);
    }
    return info;
}

void debugSelect(CanvasView &view, std::int64_t index) {
    view.pointer().setTool(Tool::select);
    SelectionOps::selectForTimeline(view, index);
    view.refresh();
}

bool debugGroupResize(CanvasView &view, std::int64_t corner, double x, double y) {
    const auto box = view.pointer().hitTester().groupResizeRect();
    if (!box || !resizeGroupTo(view, *box, static_cast<int>(corner), QPointF(x, y)))
        return false;
    view.refresh();
    return true;
}

bool debugGroupScale(CanvasView &view, double factor) {
    const auto box = view.pointer().hitTester().groupResizeRect();
    // Written as a negated comparison so that NaN is refused along with zero and negative factors.
    if (!(factor > 0) || !box)
        return false;
    // Corner 3 is dragged to where the scaled box would end. A 200 by 100 box at (100, 100) with
    // factor 1.5 puts the cursor at (400, 250).
    const QPointF cursor(box->left() + factor * box->width(), box->top() + factor * box->height());
    if (!resizeGroupTo(view, *box, 3, cursor))
        return false;
    // The resize kept the top-left corner; shifting by half the growth centres the scaling.
    CanvasDocument &doc = view.document();
    // In the same example the shift is (-50, -25), so the box spans 50 to 350 and 75 to 225, and
    // its centre stays at (200, 150).
    const double dx = -(factor - 1) * box->width() / 2;
    const double dy = -(factor - 1) * box->height() / 2;
    // Walks a copy of the selection, so the loop does not depend on the live set while annotations
    // are being replaced.
    for (std::int64_t i : std::set<std::int64_t>(doc.selection())) {
        if (i < 0 || static_cast<std::size_t>(i) >= doc.annotations().size())
            continue;
        const Annotation &a = doc.annotations()[static_cast<std::size_t>(i)];
        if (!a.locked)
            doc.replaceAnnotation(static_cast<std::size_t>(i),
                                  AnnotationTransform::offset(a, dx, dy, true));
    }
    view.refresh();
    return true;
}

void debugDragHandle(CanvasView &view, std::int64_t handle, double x, double y) {
    CanvasDocument &doc = view.document();
    PointerController &pointer = view.pointer();
    if (doc.selection().empty() || !pointer.applyHandle)
        return;
    // The set is ordered, so with several annotations selected the one with the lowest index is
    // changed.
    const std::int64_t i = *doc.selection().begin();
    if (i < 0 || static_cast<std::size_t>(i) >= doc.annotations().size())
        return;
    // A handle number beyond int is no handle of any annotation.
    const int h = static_cast<int>(std::clamp<std::int64_t>(handle, -1, 1 << 20));
    const std::size_t at = static_cast<std::size_t>(i);
    doc.replaceAnnotation(at, pointer.applyHandle(doc.annotations()[at], h, QPointF(x, y)));
    view.refresh();
}

} // namespace pictavo::GeometryOps
