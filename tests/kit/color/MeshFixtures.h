#pragma once

#include "document/MeshSpec.h"

namespace pictavo::test {

// A red, a green and a blue point: top left, top right, bottom middle.
inline MeshSpec threeMeshPoints() {
    MeshSpec s;
    s.points = {{0.1, 0.1, 1, 0, 0}, {0.9, 0.2, 0, 1, 0}, {0.5, 0.9, 0, 0, 1}};
    return s;
}

} // namespace pictavo::test
