#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace pictavo {

class CanvasView;

// Where things lie on the framed canvas, and the group resize and scale of the selection, as
// the control server's selection and geometry commands drive them.
namespace GeometryOps {

// [x, y]: where document point (0, 0) lies on the canvas.
nlohmann::json debugImageOriginXY(const CanvasView &view);
// [x, y]: the canvas position of the annotation's start; an empty array for a bad index.
nlohmann::json debugAnnWorldStart(const CanvasView &view, std::int64_t index);
// {"selection": ascending indices} and, with exactly one annotation selected, "fontSizePt": its
// font size on the canvas.
nlohmann::json debugSelectionInfo(const CanvasView &view);
// Takes the select tool and makes the annotation the whole selection (a bad index selects
// nothing new), then redraws.
void debugSelect(CanvasView &view, std::int64_t index);
// Drags corner `corner` (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) of the
// selection's group rectangle to the document point, as one undo step; false without a group
// rectangle (fewer than two selected, unlocked annotations).
bool debugGroupResize(CanvasView &view, std::int64_t corner, double x, double y);
// Scales the selection by `factor` about the centre of its group rectangle, as one undo step;
// false for a factor that is not positive or without a group rectangle.
bool debugGroupScale(CanvasView &view, double factor);
// Drags handle `handle` of a selected annotation to the document point, as the mouse does,
// without an undo step; nothing with an empty selection or an index outside the list.
void debugDragHandle(CanvasView &view, std::int64_t handle, double x, double y);

} // namespace GeometryOps
} // namespace pictavo
