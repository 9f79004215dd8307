#pragma once

#include "document/GradientStop.h"
#include "document/MeshSpec.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

class SelectionStyle;

// Opacity, dashes, caps and the stroke's paint. Each writes the next annotation's default while
// nothing is selected, then changes the selection (or the text being typed) through `s`.
namespace StrokeSetters {

// The whole annotation's opacity, on every tool; keyframes that do not animate it follow.
void setOpacity(SelectionStyle &s, double opacity);
// One control for two fields: the stroke's opacity of shapes and of a magnifier with a
// monitor, the whole opacity of everything else; both defaults take it.
void setColorOpacity(SelectionStyle &s, double opacity);
void setStrokeOpacity(SelectionStyle &s, double opacity);
// `dashed` alone; the dash style stays.
void setDashed(SelectionStyle &s, bool dashed);
// 0 solid, 1 dashed, 2 dotted, 3 taper; `dashed` follows (style 1 only), and a taper without an
// end width takes the default end width.
void setDashStyle(SelectionStyle &s, std::int64_t style);
void setDashGap(SelectionStyle &s, double gap);
// A pencil or line without its stroke keeps a visible outline (width 4 when below 1).
void setStrokeEnabled(SelectionStyle &s, bool enabled);
void setStrokeGradient(SelectionStyle &s, std::int64_t gradient);
// Custom stops; the default's paint kind is left as it was.
void setStrokeGradientStops(SelectionStyle &s, const std::vector<GradientStop> &stops);
void setStrokeBlur(SelectionStyle &s, double blur);             // at least 0
void setStrokeBrightness(SelectionStyle &s, double brightness); // -1...1
void setStrokeMeshSpec(SelectionStyle &s, const std::optional<MeshSpec> &spec);
void setStrokeMesh(SelectionStyle &s, std::int64_t mesh);
void setStrokeImage(SelectionStyle &s, std::int64_t image);
void setLineCapRound(SelectionStyle &s, bool round);

} // namespace StrokeSetters
} // namespace pictavo
