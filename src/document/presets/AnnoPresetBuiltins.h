#pragma once

#include "document/Tool.h"

#include <vector>

namespace pictavo {

struct Annotation;

// The built-in style presets of the drawing tools. Only pencil, counter, text and callout have
// any; the lists are built anew on every call and never stored.
namespace AnnoPresetBuiltins {

// A new annotation of `tool` with the record's initial values and the colour of the sRGB list
// (system red unless it has exactly four entries); every preset gets its own identity box.
Annotation base(Tool tool, const std::vector<double> &rgba);

// The tool's built-in presets in row order.
std::vector<Annotation> list(Tool tool);

} // namespace AnnoPresetBuiltins

} // namespace pictavo
