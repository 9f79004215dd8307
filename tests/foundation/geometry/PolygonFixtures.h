#pragma once

#include "foundation/geometry/Vec2.h"

#include <cstdint>
#include <string>
#include <vector>

// Reproducible polygon sets for checking and timing the union against other libraries.
namespace pictavo::test {

struct PolygonCase {
    std::string name;
    PolygonSet contours;
    bool simpleCounterClockwise; // every contour simple and positive: a plain geometric union
};

// Random rectangles, rotated rectangles, triangles and discs in a 200 x 200 field.
std::vector<PolygonCase> randomConvexSets(int count, std::uint32_t seed);

// Random closed zig-zags (self-intersecting) mixed with clockwise shapes: the nonzero rule.
std::vector<PolygonCase> randomTangledSets(int count, std::uint32_t seed);

// Hand-made hard cases: shared edges, touching corners, collinear overlaps, duplicates,
// near-parallel edges, points just off the grid, thin bodies and far coordinates.
std::vector<PolygonCase> adversarialSets();

// Pieces of arrows as a line silhouette unions them: ribbon outline of a random polyline with
// a chevron head, and the piecewise ribbon of the same line. About 100 to 500 edges each.
std::vector<PolygonCase> arrowPieceSets(int count, std::uint32_t seed);

// A dense overlap of many discs and bars, a few thousand edges.
PolygonCase stressSet(std::uint32_t seed);

std::size_t edgeCount(const PolygonSet &set);

} // namespace pictavo::test
