#pragma once

#include <QPointF>
#include <cstdint>
#include <optional>
#include <set>

namespace pictavo {

class CanvasDocument;

// Moves, copies and removals of the selection and the card that the keyboard, the context menu
// and the control server share. Each records at most one undo step, and none when it changes
// nothing.
namespace SelectionEdits {

// Of `indices` (the selection widened to its groups), those inside the list and not locked.
std::set<std::int64_t> movable(const CanvasDocument &doc, const std::set<std::int64_t> &indices);
// Moves the annotations at `indices`, keyframes included, by (dx, dy) document points as one
// undo step; each write runs the change observers. False (no undo step) when `indices` is empty.
bool moveAnnotations(CanvasDocument &doc, const std::set<std::int64_t> &indices, double dx,
                     double dy);

// The card's offsets after moving it by (dx, dy): its box may leave the canvas only until it
// touches the canvas edge from outside. None when neither offset changes by more than 0.001.
std::optional<QPointF> nudgedCardOffset(const CanvasDocument &doc, double dx, double dy);
// Moves the card by (dx, dy) within those limits as one undo step. With annotations selected they
// travel with the card; with nothing selected they keep their place on the canvas. False (no
// undo step) at the limit.
bool nudgeCard(CanvasDocument &doc, double dx, double dy);

// Appends copies of the selected annotations moved by `offset` points, each with a fresh
// identity and no counter number, groups copied into fresh groups; the copies become the
// selection and counters are renumbered. One undo step; false (none) with nothing selected.
bool duplicateSelection(CanvasDocument &doc, double offset);
// Removes the selected annotations without an undo step, empties the selection and renumbers
// the counters when a counter went. False when nothing was selected.
bool deleteSelectedNoUndo(CanvasDocument &doc);

} // namespace SelectionEdits
} // namespace pictavo
