#pragma once

#include "foundation/geometry/Vec2.h"

namespace pictavo {

// Measurements on contour sets: orientation, containment under the nonzero rule and distance
// to the outline (the hit test of line silhouettes uses the last two).
struct Geo {
    // Shoelace area; positive for counter-clockwise points in a y-up frame, 0 below 3 points.
    static double signedArea(const Polygon &contour);

    // Summed winding number of the point over every contour of at least three points. Edges
    // count half-open (an upward edge for y0 <= py < y1); horizontal edges never count.
    static int winding(const PolygonSet &contours, Vec2 point);

    // True when the summed winding number is nonzero (a hole cancels its outer contour).
    static bool contains(const PolygonSet &contours, Vec2 point);

    // Smallest distance to any edge (closing edges included) of the contours with at least two
    // points; the largest finite double when there is none.
    static double distToContours(const PolygonSet &contours, Vec2 point);
};

} // namespace pictavo
