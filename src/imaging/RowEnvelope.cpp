#include "imaging/RowEnvelope.h"

#include <algorithm>
#include <cmath>

namespace pictavo::imaging {

using i64 = std::int64_t;
using i128 = __int128;

// The squared distances to the points along the row are parabolas that differ by lines: with the
// points in increasing x, each one ends the envelope from where it beats the last piece, after
// removing the pieces it beats wherever they were lowest. All in integers, so the envelope is
// exact. A piece that the next only ties at its very start is kept: on a pixel at a three-way tie
// it may be the one with the lowest rank.
void RowEnvelope::build(const EnvelopePoint *points, int count, i64 Y) {
    points_ = points;
    count_ = count;
    key_.resize(std::size_t(count));
    for (int s = 0; s < count; ++s) {
        const i64 x = points[s].x, dy = Y - points[s].y;
        key_[std::size_t(s)] = x * x + dy * dy;
    }
    // The stack is worked on through a local pointer: the vector's own fields would be stored
    // back at every push and pop.
    pieces_.resize(std::size_t(count));
    Piece *const stack = pieces_.data();
    std::size_t m = 0;
    for (int s = 0; s < count; ++s) {
        const i64 sx = points[s].x, ks = key_[std::size_t(s)];
        for (;;) {
            if (m == 0) {
                stack[m++] = {std::uint32_t(s), points[s].cell, 0, 0};
                break;
            }
            const Piece &top = stack[m - 1];
            const i64 tx = points[top.point].x, kt = key_[top.point];
            if (sx == tx) { // parallel: the lower one is lower everywhere
                if (ks < kt || (ks == kt && points[s].cell < points[top.point].cell)) {
                    --m;
                    continue;
                }
                break;
            }
            const i64 num = ks - kt, den = 2 * (sx - tx);
            if (m > 1 && i128(num) * top.d < i128(top.n) * den) {
                --m;
                continue;
            }
            stack[m++] = {std::uint32_t(s), points[s].cell, num, den};
            break;
        }
    }
    pieces_.resize(m);
}

// Whether point s is nearer than t to X on the row, ties going to the lower rank.
bool RowEnvelope::nearer(int s, int t, i64 X) const {
    const EnvelopePoint &ps = points_[s], &pt = points_[t];
    const i64 diff = 2 * X * (i64(ps.x) - pt.x) - (key_[std::size_t(s)] - key_[std::size_t(t)]);
    return diff > 0 || (diff == 0 && ps.cell < pt.cell);
}

void RowEnvelope::appendRuns(int width, i64 half, std::vector<CellRun> &runs) {
    const std::size_t m = pieces_.size(), base = runs.size();
    auto centreOf = [half](int x) { return (2 * i64(x) + 1) * half; };
    // Each piece's first pixel: where its point beats the piece before, estimated in floating
    // point (the error is far below 2⁻¹⁶ of a pixel) and settled exactly only when that close to
    // a pixel centre. Each piece's run is written as soon as the next piece's start is known.
    runs.resize(base + m);
    CellRun *out = runs.data() + base;
    // The estimates first, in a pass without branches that the divisions can overlap in; each
    // held to [−1, width] so that truncation rounds down.
    at_.resize(m);
    const double last = double(width), scale = 1.0 / double(2 * half);
    for (std::size_t e = 1; e < m; ++e)
        at_[e] = std::clamp(double(pieces_[e].n) / double(pieces_[e].d) * scale - 0.5, -1.0, last);
    std::size_t n = 0;
    int from = 0;
    for (std::size_t e = 1; e <= m; ++e) {
        int k = width;
        if (e < m) {
            const int s = int(pieces_[e].point), t = int(pieces_[e - 1].point);
            const double at = at_[e];
            const double below = double(i64(at + 1)) - 1, fraction = at - below;
            k = int(below) + 1;
            if (fraction < 0x1p-16 || fraction > 1 - 0x1p-16) {
                k = std::clamp(k, 0, width);
                while (k > 0 && nearer(s, t, centreOf(k - 1)))
                    --k;
                while (k < width && !nearer(s, t, centreOf(k)))
                    ++k;
            }
            k = std::min(k, width);
            if (k < from)
                return settleByPixel(width, half, base, runs);
        }
        out[n] = {std::uint32_t(k), pieces_[e - 1].cell};
        n += k > from ? 1 : 0;
        from = k;
    }
    runs.resize(base + n);
}

// Pieces out of order: only where three or more points tie exactly at a pixel centre. The row
// is then settled pixel by pixel over every point.
void RowEnvelope::settleByPixel(int width, i64 half, std::size_t base, std::vector<CellRun> &runs) {
    runs.resize(base);
    label_.resize(std::size_t(width));
    for (int x = 0; x < width; ++x) {
        const i64 X = (2 * i64(x) + 1) * half;
        int best = 0;
        for (int s = 1; s < count_; ++s)
            if (nearer(s, best, X))
                best = s;
        label_[std::size_t(x)] = points_[best].cell;
    }
    appendRow(runs, label_.data(), width);
}

} // namespace pictavo::imaging
