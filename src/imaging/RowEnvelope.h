#pragma once

// Internal to the filter kit: the nearest of a set of points along one pixel row, exactly.
//
// Positions are integers in units of 2^-q pixel (q ≥ 1), so that the centre of pixel x lies at
// (2x + 1)·half with half = 2^(q−1); every coordinate must stay below 2²⁹ in magnitude. Squared
// distances, and the comparisons between them, are then exact: a pixel goes to the nearest point,
// ties to the lower rank.

#include "imaging/CellAverage.h"

#include <cstdint>
#include <vector>

namespace pictavo::imaging {

// A point that may be nearest somewhere on the row: its position and its rank on a tie, which
// is also the cell it labels.
struct EnvelopePoint {
    std::int32_t x, y;
    std::uint32_t cell;
};

class RowEnvelope {
public:
    // Finds the points nearest somewhere on the row whose centres lie at Y, among `points` given
    // in increasing x (kept, not copied, until the next build): afterwards size() and pointOf()
    // give them in increasing x. Any point that is nearest (or tied for nearest) anywhere on the
    // line is kept, even where that is a single point.
    void build(const EnvelopePoint *points, int count, std::int64_t Y);

    // Appends the row's runs for pixels 0 … width − 1 (half as above).
    void appendRuns(int width, std::int64_t half, std::vector<CellRun> &runs);

    int size() const { return int(pieces_.size()); }
    // The point of piece e, in increasing x, as an index into the points given to build().
    int pointOf(int e) const { return int(pieces_[std::size_t(e)].point); }

private:
    // A piece of the lower envelope: its point (and the point's cell), and where it starts to
    // beat the piece before it: at X > n / d (d > 0), and on a tie at X = n / d if its rank is
    // lower.
    struct Piece {
        std::uint32_t point, cell;
        std::int64_t n, d;
    };

    bool nearer(int s, int t, std::int64_t X) const;
    void settleByPixel(int width, std::int64_t half, std::size_t base, std::vector<CellRun> &runs);

    const EnvelopePoint *points_ = nullptr;
    int count_ = 0;
    std::vector<std::int64_t> key_; // x² + (Y − y)² per point: d(X) = X² − 2X·x + key
    std::vector<Piece> pieces_;
    std::vector<double> at_;
    std::vector<std::uint32_t> label_;
};

} // namespace pictavo::imaging
