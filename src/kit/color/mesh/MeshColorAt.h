#pragma once

#include "document/MeshSpec.h"
#include "kit/color/stores/Rgb.h"

namespace pictavo {

// The mesh's blended colour at (u, v), the weights of the renderer's blend without its effects:
// w = e^(−sharpness·((u − x)² + (v − y)²)) + 0.0001 per point, colour = Σ w·colour / Σ w.
// Without points: the system gray.
Rgb meshColorAt(const MeshSpec &spec, double u, double v);

} // namespace pictavo
