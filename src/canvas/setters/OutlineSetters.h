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

void setOutlineWidth(SelectionStyle &s, double width);
// None clears the colour (and leaves the width alone).
void setOutlineColorStyle(SelectionStyle &s, const std::optional<Color> &color);
void setOutlineGradient(SelectionStyle &s, std::int64_t gradient);
void setOutlineGradientStops(SelectionStyle &s, const std::vector<GradientStop> &stops);
void setOutlineMesh(SelectionStyle &s, std::int64_t mesh);
void setOutlineMeshSpec(SelectionStyle &s, const std::optional<MeshSpec> &spec);
void setOutlineImage(SelectionStyle &s, std::int64_t image);
void setOutlineAngle(SelectionStyle &s, double angle);
void setOutlineBlur(SelectionStyle &s, double blur);             // at least 0
void setOutlineOpacity(SelectionStyle &s, double opacity);       // 0...1
void setOutlineBrightness(SelectionStyle &s, double brightness); // -1...1

void setOutline2Width(SelectionStyle &s, double width);
void setOutline2ColorStyle(SelectionStyle &s, const std::optional<Color> &color);
void setOutline2Gradient(SelectionStyle &s, std::int64_t gradient);
void setOutline2GradientStops(SelectionStyle &s, const std::vector<GradientStop> &stops);
void setOutline2Mesh(SelectionStyle &s, std::int64_t mesh);
void setOutline2MeshSpec(SelectionStyle &s, const std::optional<MeshSpec> &spec);
void setOutline2Image(SelectionStyle &s, std::int64_t image);
void setOutline2Angle(SelectionStyle &s, double angle);
void setOutline2Blur(SelectionStyle &s, double blur);             // at least 0
void setOutline2Opacity(SelectionStyle &s, double opacity);       // 0...1
void setOutline2Brightness(SelectionStyle &s, double brightness); // -1...1

} // namespace OutlineSetters
} // namespace pictavo
