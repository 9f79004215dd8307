#pragma once

// Operations on the mesh record that rendering needs.

#include "document/MeshSpec.h"

#include <string>

namespace pictavo {

// The text that identifies a mesh's rendered look; specs with equal signatures share one cached
// bitmap. "s" T(sharpness·100), "g" T(grain·100), "a" round(angle), "c" T(scale·100),
// "w" T(swirl·100), "x" T(swirlX·1000), "y" T(swirlY·1000), then per point
// "|" T(x·1000) "," T(y·1000) ":" T(r·255) "," T(g·255) "," T(b·255), where T truncates toward
// zero. Values beyond the 64-bit range saturate (and NaN reads as 0) instead of being undefined.
std::string signature(const MeshSpec &spec);

// The mesh with every number brought into a range the renderer computes safely: sharpness
// 0...1000 (a negative sharpness would grow the weights without bound and overflow), the angle
// reduced modulo 360, scale at most 1e6, swirl within ±1e6, and point positions, colours and
// the swirl centre within ±1e6. Nothing a real mesh uses changes; documents can carry any
// finite number.
MeshSpec renderable(const MeshSpec &spec);

} // namespace pictavo
