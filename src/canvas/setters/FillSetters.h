#pragma once

#include "document/Color.h"
#include "document/GradientStop.h"
#include "document/MeshSpec.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

class SelectionStyle;

// The fill of shapes, counters, texts and callouts: colour, gradient, mesh, image, pattern,
// grain, blur and brightness of the paint. Each writes the next annotation's default while
// nothing is selected, then changes the selection (or the text being typed) through `s`.
namespace FillSetters {

void setFilled(SelectionStyle &s, bool filled);
void setFillOpacity(SelectionStyle &s, double opacity);
// A pattern other than 0 on an unfilled shape also fills it (white when it had no colour).
void setFillPattern(SelectionStyle &s, std::int64_t pattern);
void setPatternScale(SelectionStyle &s, double scale);
void setPatternAngle(SelectionStyle &s, double angle);
void setGrainAmount(SelectionStyle &s, double grain);
// A colour fills the shape; none clears the colour and leaves `filled` as it was.
void setFillColorStyle(SelectionStyle &s, const std::optional<Color> &color);
// A preset swatch (-1 none); a swatch of 0 or more turns the fill on.
void setFillGradient(SelectionStyle &s, std::int64_t gradient);
void setFillGradientStops(SelectionStyle &s, const std::vector<GradientStop> &stops);
void setFillBlur(SelectionStyle &s, double blur);             // at least 0
void setFillBrightness(SelectionStyle &s, double brightness); // -1...1
// An explicit mesh; the swatch number stays for a later return to it.
void setFillMeshSpec(SelectionStyle &s, const std::optional<MeshSpec> &spec);
// A mesh swatch; clears an explicit mesh so that the swatch shows.
void setFillMesh(SelectionStyle &s, std::int64_t mesh);
void setFillImage(SelectionStyle &s, std::int64_t image);
// The angle of the linear gradients of fill and stroke.
void setGradientAngle(SelectionStyle &s, double angle);

} // namespace FillSetters
} // namespace pictavo
