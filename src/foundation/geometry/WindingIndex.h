#pragma once

#include "foundation/geometry/Vec2.h"

#include <cstddef>
#include <cstdint>
#include <utility>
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
    WindingIndex() = default;
    explicit WindingIndex(const PolygonSet &contours);

    // Indexes another contour set in place of the current one, reusing the memory already held
    // (a caller that indexes many sets in turn then allocates only when a set is larger).
    void reset(const PolygonSet &contours);
    // The heap memory the index holds, built or kept for reuse.
    std::size_t heldBytes() const;

    int winding(Vec2 p) const;
    // The windings at two points, a and b; cheaper than two calls when they lie close together.
    std::pair<int, int> winding(Vec2 a, Vec2 b) const;
    // The windings at N points (2 or 4) into w: one pass over the edges of their cell when they
    // all lie in it.
    template <std::size_t N> void windings(const Vec2 (&points)[N], int (&w)[N]) const;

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
    // The cell of p, or nothing when no indexed edge can count for p.
    bool locate(Vec2 p, std::size_t &row, std::size_t &column) const;
    // Adds to w the counts of the cell (row, column) for each of the points, all in that cell.
    template <std::size_t N>
    void add(const Vec2 (&points)[N], std::size_t row, std::size_t column, int (&w)[N]) const;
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

    // Working lists of reset(), kept with their capacity for the next set.
    // A chain's cells in one row: its edges that count there are listed in columns cLo to cHi.
    struct Listing {
        std::uint32_t chain, row, cLo, cHi;
    };
    std::vector<Edge> pending_;
    std::vector<Listing> listings_;
    std::vector<std::pair<std::uint32_t, RowChord>> rowChordsOf_; // (row, chord)
    std::vector<double> lo_, hi_;                                 // a chain's extent per row
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;  // per edge, its rows
    std::vector<std::uint32_t> at_;
};

} // namespace pictavo
