#pragma once

#include "document/Color.h"

#include <optional>
#include <vector>

namespace pictavo {

class CanvasView;

// What the framing inspector's fill controls share, reading and writing only the canvas and the
// outline the controls edit (`outlineEditTarget`: 2 is outline 2, anything else outline 1).
namespace FramingFills {

// Gives a bare card room before a background fill goes on: in padding mode, padding and outline 1
// both under half a point become padding 64; in fixed-size mode, a card with no background yet
// is shrunk to fit when the canvas is tight.
void bumpFramingIfBare(CanvasView &canvas);

// The blur of the edited outline's picture fill, at least 0; the blurred pictures are made again.
void tgSetInsetBlur(CanvasView &canvas, int outlineEditTarget, double blur);

// The background's colour well: its colour, and the colours of a gradient (the first four mesh
// points, or every linear stop) when it has at least two.
struct Swatch {
    std::optional<Color> color;
    std::optional<std::vector<Color>> gradient;
};
Swatch framingBgSwatch(const CanvasView &canvas);

// The edited outline's colour well: white for the automatic fill, the colour of a solid one,
// none for the gradient, mesh and picture fills.
std::optional<Color> framingInsetColor(const CanvasView &canvas, int outlineEditTarget);

} // namespace FramingFills
} // namespace pictavo
