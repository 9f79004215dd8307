#pragma once

#include "foundation/geometry/Vec2.h"

namespace pictavo {

// Circles as polygons, with a point count that grows with the radius between 16 and 96.
struct PolyFlatten {
    // clamp(round(1.6 * radius) + 8, 16, 96), halves rounded away from zero; 16 for a radius
    // that is not a finite number.
    static int circleSegments(double radius);

    // circleSegments(radius) points, the first on the positive x axis of the centre, running
    // counter-clockwise (y-up sense) when ccw is true and the other way otherwise.
    static Polygon circle(Vec2 centre, double radius, bool ccw);
};

} // namespace pictavo
