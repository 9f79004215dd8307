/*
 * Turns lists of annotation indices into selection, lock, group and delete steps on the canvas's
 * document. Indices are checked against the current annotation count before use, and selection
 * changes go through tellSelection, which notifies the observer even for an equal set. An index is
 * just a position in the annotation list, so a removal shifts the ones above it; the delete
 * functions therefore renumber or clear the selection afterwards.
 */
#include "canvas/automation/SelectionOps.h"

#include "canvas/CanvasView.h"
#include "canvas/interaction/HitTesting.h"
#include "canvas/interaction/SelectionCommands.h"

namespace pictavo::SelectionOps {

namespace {

bool valid(const CanvasDocument &doc, std::int64_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < doc.annotations().size();
}

// The set drops duplicates and sorts: with five annotations, {4, 1, 4, 9} becomes {1, 4}. Grouping
// counts on the distinct size, and deletion on the order.
std::set<std::int64_t> validSet(const CanvasDocument &doc,
                                const std::vector<std::int64_t> &indices) {
    std::set<std::int64_t> out;
    for (std::int64_t i : indices)
        if (valid(doc, i))
            out.insert(i);
    return out;
}

// Sets the selection and always tells the selection observer, as a click would, even when the
// set did not change. Whether it changed.
bool tellSelection(CanvasView &view, std::set<std::int64_t> selection) {
    CanvasDocument &doc = view.document();
    if (doc.selection() == selection) {
        if (doc.onSelectionChanged)
            doc.onSelectionChanged();
        return false;
    }
    doc.setSelection(std::move(selection));
    return true;
}

// As tellSelection, and the canvas drawn again.
void select(CanvasView &view, std::set<std::int64_t> selection) {
    tellSelection(view, std::move(selection));
    view.update();
}

// Removes one annotation, lowering the card's layer when it lay below the card.
void removeAt(CanvasDocument &doc, std::int64_t index) {
    // With the card at layer 3, removing index 2 lowers it to 2, while removing index 3 leaves it
    // at 3.
    if (index < doc.framing.cardLayerIndex)
        --doc.framing.cardLayerIndex;
    doc.removeAnnotation(static_cast<std::size_t>(index));
}

} // namespace

bool debugSetLocked(CanvasView &view, std::int64_t index, bool locked) {
    CanvasDocument &doc = view.document();
    if (!valid(doc, index))
        return false;
    Annotation a = doc.annotations()[static_cast<std::size_t>(index)];
    a.locked = locked;
    doc.replaceAnnotation(static_cast<std::size_t>(index), std::move(a));
    select(view, {index});
    return true;
}

std::int64_t debugGroup(CanvasView &view, const std::vector<std::int64_t> &indices) {
    CanvasDocument &doc = view.document();
    const std::set<std::int64_t> members = validSet(doc, indices);
    select(view, members);
    // groupSelection works on the document's selection, so the members had to be selected first.
    // {3, 3} is one member and is not grouped.
    if (members.size() <= 1 || !SelectionCommands::groupSelection(doc))
        return -1;
    view.update();
    return doc.annotations()[static_cast<std::size_t>(*members.begin())].groupID;
}

std::vector<std::int64_t> debugClickSelect(CanvasView &view, std::int64_t index) {
    CanvasDocument &doc = view.document();
    if (!valid(doc, index))
        return {};
    SilhouetteCache cache;
    select(view, HitTester(doc, cache).expandToGroups({index}));
    return debugSelectionIndices(view);
}

void debugSelectMulti(CanvasView &view, const std::vector<std::int64_t> &indices) {
    select(view, validSet(view.document(), indices));
}

void selectForTimeline(CanvasView &view, std::int64_t index) {
    if (valid(view.document(), index))
        select(view, {index});
}

void debugSelectNone(CanvasView &view) {
    select(view, {});
}

std::vector<std::int64_t> debugSelectionIndices(const CanvasView &view) {
    const auto &selection = view.document().selection();
    return {selection.begin(), selection.end()};
}

bool debugDeleteAnno(CanvasView &view, std::int64_t index) {
    CanvasDocument &doc = view.document();
    if (!valid(doc, index))
        return false;
    // Recorded after the index check, so a refused call adds no step, and before removeAt, so the
    // step precedes the change.
    view.recordUndo();
    removeAt(doc, index);
    // Only where it lay is drawn again, while the selection stays as it was.
    view.refreshEditedAnnotations();
    // The selection still uses the numbering from before the removal: deleting 2 from {1, 2, 4}
    // keeps {1, 3}.
    std::set<std::int64_t> kept;
    for (std::int64_t s : doc.selection())
        if (s != index)
            kept.insert(s > index ? s - 1 : s);
    if (tellSelection(view, std::move(kept)))
        view.update();
    return true;
}

std::int64_t debugDeleteAnnos(CanvasView &view, const std::vector<std::int64_t> &indices) {
    CanvasDocument &doc = view.document();
    const std::set<std::int64_t> doomed = validSet(doc, indices);
    if (doomed.empty())
        return 0;
    view.recordUndo();
    // Highest index first, so the remaining indices stay correct: for {1, 3}, removing 1 first
    // would make 3 name the former 4.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        removeAt(doc, *it);
    select(view, {});
    return static_cast<std::int64_t>(doomed.size());
}

} // namespace pictavo::SelectionOps
