#pragma once

#include <cstdint>

namespace pictavo {

class CanvasDocument;

// The shape an image object is clipped to (maskShape: 0 none, 1 rounded rectangle, 2 ellipse,
// 3 triangle, 4 star, 5 polygon, 6 heart).
namespace ObjectMaskShape {

// Gives the single selected image object the mask shape `shape`, as one undo step, filling in a
// parameter that would make the shape degenerate: a star of two points or fewer gets 5 and an
// inner ratio of at least 0.35, a polygon of two sides or fewer gets 6, a rounded rectangle with
// a corner radius below 8 gets 0.12 of its frame's shorter side. False (nothing changes) unless
// exactly one object is selected.
bool setMaskShape(CanvasDocument &doc, std::int64_t shape);

} // namespace ObjectMaskShape
} // namespace pictavo
