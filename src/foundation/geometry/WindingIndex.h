#pragma once

#include "foundation/geometry/Vec2.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictavo {

// Geo::winding over a fixed contour set, for many query points. The same per-edge test runs on
// the same coordinates wherever its outcome is not certain beforehand, so every answer equals
// Geo::winding's bit for bit.
//
// Contours are cut into chains of a few consecutive edges. A grid of cells lists, per cell, the
// chains whose edges pass through the cell's row near its columns; those are tested edge by edge.
// A chain wholly to the right of a point adds up to what its chord (first point to last point)
// adds, by counting alone, and one wholly to the left adds nothing, so the rest of the set is a
// per-cell count plus the few chords that end inside the row. A long flat stroke thus costs a
// query the edges near it, not every edge to its right.
class WindingIndex {
public:
    explicit WindingIndex(const PolygonSet &contours);

    int winding(Vec2 p) const;

private:
    struct Edge {
        Vec2 p0, p1; // as in the contour: p0 -> p1
    };
    struct Chain {
        std::uint32_t begin, end; // its edges in edges_
        double firstY, lastY;     // the chord
    };
    // A chord that begins or ends inside a row: counted for query columns left of `column`.
    struct RowChord {
        std::uint32_t column;
        double firstY, lastY;
    };

    std::size_t rowOf(double y) const;
    std::size_t columnOf(double x) const;
    void index();

    std::vector<Edge> edges_;
    std::vector<Chain> chains_;
    std::vector<Edge> loose_; // coordinates outside the proven range: tested on every query

    double minY_ = 0, maxY_ = -1, maxX_ = 0; // of the indexed edges: counts are 0 outside
    std::vector<double> rowBounds_, columnBounds_;
    double rowScale_ = 0, columnScale_ = 0;
    std::size_t rows_ = 0, columns_ = 0;
    std::vector<int> base_; // per cell: the chords of chains wholly right of the cell
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint32_t> cellEdges_; // per cell, the edges it tests
    std::vector<std::uint32_t> rowChordStart_;
    std::vector<RowChord> rowChords_;
};

} // namespace pictavo
