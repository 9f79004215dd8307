#pragma once

#include "document/MeshSpec.h"
#include "kit/color/stores/Rgb.h"

namespace pictavo {

// The mesh's blended colour at (u, v): the renderer's blend (MeshGradients::blendAt) without
// its turn, zoom, swirl and grain, clamped to 0...1. Without points, or with a sum that is not
// finite: the system gray.
Rgb meshColorAt(const MeshSpec &spec, double u, double v);

} // namespace pictavo
