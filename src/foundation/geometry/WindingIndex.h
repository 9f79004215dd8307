#pragma once

#include "foundation/geometry/Vec2.h"

#include <cstddef>
#include <vector>

namespace pictavo {

// Geo::winding over a fixed contour set, for many query points. The same per-edge test runs on
// the same coordinates, so every answer equals Geo::winding's bit for bit; the index only skips
// edges that cannot count: those whose y range misses the point (a row table of horizontal
// bands) and those wholly left of it (within a band, edges sorted by their right end).
class WindingIndex {
public:
    explicit WindingIndex(const PolygonSet &contours);

    int winding(Vec2 p) const;

private:
    struct Edge {
        double maxX;
        Vec2 p0, p1; // as in the contour: p0 -> p1
    };

    std::size_t rowOf(double y) const;

    double minY_ = 0;
    double rowScale_ = 0; // rows per unit of y
    std::size_t rows_ = 0;
    std::vector<std::size_t> rowStart_; // rows_ + 1 offsets into edges_
    std::vector<Edge> edges_;           // each row's edges, by maxX ascending
};

} // namespace pictavo
