#pragma once

#include <cstdint>
#include <vector>

namespace pictavo {

class CanvasView;

// The canvas's selection, grouping and deletion operations by index, as the control commands
// use them. Invalid indices are dropped or make the operation a no-op; none reports a text.
namespace SelectionOps {

// Sets `locked` of one annotation and makes it the whole selection; false for a bad index.
bool debugSetLocked(CanvasView &view, std::int64_t index, bool locked);
// Selects the valid given indices and groups them (one undo step); the new group id, or -1
// when fewer than two were valid (the selection is still set).
std::int64_t debugGroup(CanvasView &view, const std::vector<std::int64_t> &indices);
// Selects the annotation with every member of its group; the selection, ascending (empty for
// a bad index, which leaves the selection alone).
std::vector<std::int64_t> debugClickSelect(CanvasView &view, std::int64_t index);
// The selection becomes exactly the valid given indices.
void debugSelectMulti(CanvasView &view, const std::vector<std::int64_t> &indices);
// Makes one valid annotation the whole selection; a bad index does nothing.
void selectForTimeline(CanvasView &view, std::int64_t index);
void debugSelectNone(CanvasView &view);
// The selected indices, ascending.
std::vector<std::int64_t> debugSelectionIndices(const CanvasView &view);
// Removes one annotation (one undo step), keeping the rest of the selection; false for a bad
// index.
bool debugDeleteAnno(CanvasView &view, std::int64_t index);
// Removes the distinct valid indices in one undo step and clears the selection; the number
// removed (0, and no undo step, when none was valid).
std::int64_t debugDeleteAnnos(CanvasView &view, const std::vector<std::int64_t> &indices);

} // namespace SelectionOps
} // namespace pictavo
