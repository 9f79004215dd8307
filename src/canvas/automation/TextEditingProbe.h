#pragma once

#include <nlohmann/json.hpp>

namespace pictavo {

class CanvasView;

// The geometry of in-place text editing, so that a client can compare where the editor puts
// its lines with where the canvas draws the committed text.
namespace TextEditingProbe {

// {"pad": x of the document origin on the canvas, "editing"} and, while a text is typed in
// place: "anchor" {"x", "y"} (document points), "string", "imageScale" (the content scale),
// "layoutLineHeight" (the editor's line pitch, view units), "drawLineH" (the committed
// drawing's line pitch times the content scale) and "caretLineYs" (the top of every laid-out
// line in the editor, view units).
nlohmann::json debugGeometry(CanvasView &view);

} // namespace TextEditingProbe
} // namespace pictavo
