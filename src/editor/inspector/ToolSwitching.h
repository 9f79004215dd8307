#pragma once

#include "document/Tool.h"

#include <QString>
#include <optional>

namespace pictavo {

class CanvasView;

namespace ToolSwitching {

// The tools whose style presets are whole annotations kept per tool: pencil, highlight,
// counter, text, callout, magnifier and object.
constexpr bool hasAnnoPresets(Tool t) {
    return t == Tool::pencil || t == Tool::highlight || t == Tool::counter || t == Tool::text ||
           t == Tool::callout || t == Tool::magnifier || t == Tool::object;
}
// The family whose tools share the next annotation's style: "shape" for the drawn shapes,
// "line" for arrow, line, leader and curve, else the tool's own case name ("pencil", "pen"...).
QString styleFamily(Tool t);

// Whether the tool strip lights the pill of `button` while `current` is the active tool: its own
// tool, the shape pill (rect) for every drawn shape, the line pill (arrow) for line, leader and
// curve.
bool pillHighlighted(Tool button, Tool current);

// What a change to `next` does to a canvas beyond taking the tool: any tool but select starts
// from nothing selected; a drawing tool of another style family than the last one chosen
// (`lastFamily`, kept per canvas) starts the next annotation from the built-in style. Crop
// neither resets nor counts as a choice.
void enterTool(CanvasView &canvas, Tool next, std::optional<QString> &lastFamily);

} // namespace ToolSwitching
} // namespace pictavo
