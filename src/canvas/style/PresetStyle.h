#pragma once

#include "document/Color.h"

namespace pictavo {

struct Annotation;

namespace PresetStyle {

// Copies the style of `source` (a style preset's template) onto `target`: colour, line width,
// opacity, text look, fill, stroke, both outlines, corner radius, dash, shadows, smart invert,
// halftone, counter and callout look. The target's tool, geometry, text, identity, animation
// and shape-specific settings (line heads, per-corner styles, star points, ...) stay as they
// were; `dashed` follows the copied dash style (1 is dashed).
void copyPresetStyle(const Annotation &source, Annotation &target);

// Black or white, whichever stands out against `c` (alpha ignored): black above a luminance of
// 0.55.
Color contrastBW(const Color &c);

} // namespace PresetStyle

} // namespace pictavo
