#pragma once

#include "foundation/geometry/Vec2.h"

#include <string>
#include <vector>

namespace pictavo::test {

// One SVG document that paints each polygon set as a nonzero-filled path, for looking at
// silhouettes the way a person would (rendered by rsvg-convert).
std::string silhouetteSvg(const std::vector<PolygonSet> &shapes, double width, double height);

} // namespace pictavo::test
