#pragma once

#include "foundation/geometry/Vec2.h"

#include <QPainterPath>
#include <vector>

namespace pictavo {

class CanvasDocument;
struct Annotation;

// Merge Shapes: closed shapes become one vector shape, each taking part with its fill and, when
// stroked, its stroke (round joins), turned and flipped as drawn. The union runs under the
// non-zero rule on flattened outlines, so curved edges come back as short segments.
namespace ShapeUnion {

// rect, ellipse, triangle, star, polygon and heart.
bool isClosedShape(const Annotation &a);
// The region one shape covers, as counter-clockwise outer contours (holes clockwise) and
// convex stroke pieces, ready for a non-zero union.
PolygonSet region(const Annotation &a);
// The boundary of the union of the shapes' regions; empty when nothing is covered.
PolygonSet unionOutline(const std::vector<Annotation> &shapes);
// Replaces the selected closed shapes (two or more) by one filled polygon shape at the lowest
// one's place, carrying its look; clipped annotations of a merged mask follow the result. False
// with fewer than two shapes, or (after the undo step) when the union covers nothing.
bool unionSelectedShapes(CanvasDocument &doc);

} // namespace ShapeUnion
} // namespace pictavo
