#pragma once

#include "document/Color.h"
#include "document/GradientStop.h"
#include "document/MeshSpec.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

class SelectionStyle;

// The two outlines drawn around an annotation's stroke. The first is on every stroke-paint tool
// and on icons; the second on shapes, counters, texts, icons and a magnifier with a monitor.
// Choosing a paint (a colour, gradient, mesh or image) also makes a hidden outline visible: a
// width below 0.5 becomes the default width when that is above 0.5, else 4.
namespace OutlineSetters {

// Which of the two outlines a setter writes.
enum class Slot { first, second };

void setOutlineWidth(SelectionStyle &s, Slot slot, double width);
// None clears the colour (and leaves the width alone).
void setOutlineColorStyle(SelectionStyle &s, Slot slot, const std::optional<Color> &color);
void setOutlineGradient(SelectionStyle &s, Slot slot, std::int64_t gradient);
void setOutlineGradientStops(SelectionStyle &s, Slot slot, const std::vector<GradientStop> &stops);
void setOutlineMesh(SelectionStyle &s, Slot slot, std::int64_t mesh);
void setOutlineMeshSpec(SelectionStyle &s, Slot slot, const std::optional<MeshSpec> &spec);
void setOutlineImage(SelectionStyle &s, Slot slot, std::int64_t image);
void setOutlineAngle(SelectionStyle &s, Slot slot, double angle);
void setOutlineBlur(SelectionStyle &s, Slot slot, double blur);             // at least 0
void setOutlineOpacity(SelectionStyle &s, Slot slot, double opacity);       // 0...1
void setOutlineBrightness(SelectionStyle &s, Slot slot, double brightness); // -1...1

} // namespace OutlineSetters
} // namespace pictavo
