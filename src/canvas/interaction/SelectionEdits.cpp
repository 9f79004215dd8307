/*
 * Moves, copies and deletes selected annotations, and nudges the card they lie on. Annotations are
 * addressed by list index, so the order of changing the list and the selection matters. All the
 * edits record their own undo step except the deletion, which leaves that to its caller.
 */
#include "canvas/interaction/SelectionEdits.h"

#include "document/payload/GroupIDRemap.h"

#include "canvas/layout/CardAnchoring.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/state/CanvasDocument.h"
#include "document/transform/AnnotationTransform.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace pictavo::SelectionEdits {

// moveAnnotations() does not look at the lock, so a caller that wants locked annotations to stay
// must filter its indices here first.
std::set<std::int64_t> movable(const CanvasDocument &doc, const std::set<std::int64_t> &indices) {
    const auto &list = doc.annotations();
    std::set<std::int64_t> out;
    for (std::int64_t i : indices)
        if (i >= 0 && std::size_t(i) < list.size() && !list[std::size_t(i)].locked)
            out.insert(i);
    return out;
}

bool moveAnnotations(CanvasDocument &doc, const std::set<std::int64_t> &indices, double dx,
                     double dy) {
    if (indices.empty())
        return false;
    doc.recordUndo();
    for (std::int64_t i : indices) {
        if (i < 0 || std::size_t(i) >= doc.annotations().size())
            continue;
        doc.replaceAnnotation(std::size_t(i), AnnotationTransform::offset(
                                                  doc.annotations()[std::size_t(i)], dx, dy, true));
    }
    return true;
}

std::optional<QPointF> nudgedCardOffset(const CanvasDocument &doc, double dx, double dy) {
    const BGLayout layout = doc.layout();
    const double W = layout.canvas.width(), H = layout.canvas.height();
    const QRectF bb = layout.bb;
    const CanvasFraming &f = doc.framing;
    // Removing the present offset gives the card's place at offset zero. The limits then let the
    // card go just past each canvas edge: with an 800 wide canvas and a 300 wide card whose base
    // is 80, the offset stays within -380 and 720, which puts the left edge between -300 and 800.
    const double baseX = bb.left() - f.bgOffsetX, baseY = bb.top() - f.bgOffsetY;
    const double x = std::min(W - baseX, std::max(f.bgOffsetX + dx, -bb.width() - baseX));
    const double y = std::min(H - baseY, std::max(f.bgOffsetY + dy, -bb.height() - baseY));
    // No value means the card would not move, for instance when it is already at its limit, and
    // nudgeCard() then records no undo step.
    if (std::abs(x - f.bgOffsetX) <= 0.001 && std::abs(y - f.bgOffsetY) <= 0.001)
        return std::nullopt;
    return QPointF(x, y);
}

bool nudgeCard(CanvasDocument &doc, double dx, double dy) {
    const std::optional<QPointF> next = nudgedCardOffset(doc, dx, dy);
    if (!next)
        return false;
    doc.recordUndo();
    const auto place = [&doc, o = *next] {
        doc.framing.bgOffsetX = o.x();
        doc.framing.bgOffsetY = o.y();
    };
    if (!doc.selection().empty()) {
        place(); // annotations are tied to the screenshot and travel with it
        return true;
    }
    // Without a selection the annotations are to hold their place while the card moves. A copy of
    // the list is passed because the last callback replaces entries in the document's own list.
    keepingAnnotationsAnchored(
        std::vector<Annotation>(doc.annotations()),
        [&doc] {
            return LaidOutCard{doc.layout(), doc.effectiveContentRect()};
        },
        place, [&doc](std::size_t i, Annotation &&a) { doc.replaceAnnotation(i, std::move(a)); });
    return true;
}

bool duplicateSelection(CanvasDocument &doc, double offset) {
    const auto &list = doc.annotations();
    std::vector<std::int64_t> picked;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < list.size())
            picked.push_back(i);
    if (picked.empty())
        return false;
    doc.recordUndo();
    GroupIDRemap groups(list); // a copied group becomes one fresh group
    std::vector<Annotation> next = list;
    std::set<std::int64_t> copies;
    for (std::int64_t i : picked) {
        Annotation copy = AnnotationTransform::offset(list[std::size_t(i)], offset, offset, true);
        // A fresh identity object keeps the copy from sharing the original's.
        copy.mcpIdentity = std::make_shared<MCPIdentity>();
        copy.number = 0;
        copy.groupID = groups.remap(copy.groupID);
        // The size before the append is the copy's index: duplicating two of five annotations
        // selects 5 and 6.
        copies.insert(std::int64_t(next.size()));
        next.push_back(std::move(copy));
    }
    doc.setAnnotations(std::move(next));
    doc.setSelection(std::move(copies));
    // The copies carry number 0 until this call, which has to follow setAnnotations() so that it
    // sees them.
    doc.renumberCounters();
    return true;
}

bool deleteSelectedNoUndo(CanvasDocument &doc) {
    if (doc.selection().empty())
        return false;
    const auto &list = doc.annotations();
    std::vector<Annotation> kept;
    kept.reserve(list.size());
    bool counterRemoved = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (doc.selection().count(std::int64_t(i)))
            counterRemoved = counterRemoved || list[i].tool == Tool::counter;
        else
            kept.push_back(list[i]);
    }
    // Cleared after the loop, which still needs it, but before the shorter list is set, as the old
    // indices would then name other annotations or none.
    doc.setSelection({});
    doc.setAnnotations(std::move(kept));
    if (counterRemoved)
        doc.renumberCounters();
    return true;
}

} // namespace pictavo::SelectionEdits
