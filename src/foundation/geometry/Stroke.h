#pragma once

#include "foundation/geometry/Vec2.h"

#include <optional>

namespace pictavo {

// Polygons covering a stroked centre polyline with a half width per point (so a taper needs
// nothing special). `ribbonOutline` draws one closed outline with mitred or rounded joins and
// optional head polygons spliced in at the ends; `ribbon` returns small convex pieces whose
// union is the stroke, the fallback when the outline does not union cleanly.
struct Stroke {
    enum class Cap { butt, round };

    // The polygon, reversed when its signed area is negative.
    static Polygon ccw(const Polygon &polygon);

    // One quadrilateral per segment, two bevel triangles per inner vertex and a fan per round
    // cap, each counter-clockwise. One point gives a disc; a half-width count that differs from
    // the point count gives nothing. The optional unit normals replace the segment normal at the
    // first or last point (the caps keep the segment normals).
    static PolygonSet ribbon(const Polygon &points, const std::vector<double> &halfWidth,
                             Cap capStart, Cap capEnd,
                             std::optional<Vec2> startNormal = std::nullopt,
                             std::optional<Vec2> endNormal = std::nullopt);

    // One counter-clockwise outline: the left side, the end (head, round cap or nothing), the
    // right side backwards, the start. A non-empty head replaces the cap at its end. Points
    // closer than 1e-6 to the previous kept point are dropped; a single point gives a disc.
    // Half widths missing at the end of a short array count as 0.
    static Polygon ribbonOutline(const Polygon &points, const std::vector<double> &halfWidth,
                                 Cap capStart, Cap capEnd, const Polygon &endHead = {},
                                 const Polygon &startHead = {},
                                 std::optional<Vec2> endNormal = std::nullopt,
                                 std::optional<Vec2> startNormal = std::nullopt);

    // Points of the shorter circular arc around `centre` from centre + from to centre + to, both
    // included, at radius |from|, no step wider than 0.4 radians.
    static Polygon arcBetween(Vec2 centre, Vec2 from, Vec2 to);

    // Triangles of the half disc that starts on the `normal` side, passes `outward` and ends on
    // the opposite side; nothing for a radius of 0.01 or less.
    static PolygonSet capFan(Vec2 center, double radius, Vec2 normal, Vec2 outward);
};

} // namespace pictavo
