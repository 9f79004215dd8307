#include "foundation/geometry/WindingIndex.h"

#include "foundation/geometry/HeldBytes.h"
#include "platform/ProcessorAvx.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <limits>
#include <utility>

namespace pictavo {

// Why the skipped tests are exact. Geo::winding adds, per edge p0 -> p1, +1 when y0 <= py < y1
// and side > 0, -1 when y1 <= py < y0 and side < 0, with
//     side = (py - y0) * (x1 - x0) - (px - x0) * (y1 - y0).
// - The y conditions alone: with s(y) = [y > py], an edge adds s(y1) - s(y0) whenever the side
//   test passes. Over a chain of edges these telescope to s(lastY) - s(firstY): the chord.
// - The side test: exactly, side = (y1 - y0) * (xAt(py) - px), xAt the edge's x at height py.
//   Rounding the five operations moves it by at most 3.4e-16 * (|py - y0||x1 - x0| +
//   |px - x0||y1 - y0|) plus underflow (below 1e-322), and a nonzero difference of doubles
//   never rounds to zero. With |py - y0| <= |y1 - y0|, |y1 - y0| >= 1e-100 and every
//   coordinate within 1e100, the sign is that of the exact side as soon as |xAt(py) - px| >
//   1e-15 * |x1 - x0| + 1e-200. The guard below is far wider than that and than the error of
//   the interpolated extents, so a point more than a guard left of an edge's extent in a row
//   counts it by the y conditions alone, and a point right of it never counts it.
// A cell wholly left of a chain's extents in its row therefore sees the chord, a cell wholly
// right of them sees nothing, and every other cell lists the chain and runs the real test.

namespace {

// Edges per chain of a long contour; contours up to twice as long stay one closed chain, whose
// chord is empty.
constexpr std::size_t chainLength = 8;
// Grid cells per chain.
constexpr double cellsPerChain = 4;
constexpr double largestCoordinate = 1e100;
constexpr double smallestRise = 1e-100;

// The test of Geo::winding, term for term, with its conditions evaluated without branches (the
// signs are unpredictable).
int edgeWinding(Vec2 p0, Vec2 p1, Vec2 p) {
    const double side = (p.y - p0.y) * (p1.x - p0.x) - (p.x - p0.x) * (p1.y - p0.y);
    const bool up = p0.y <= p.y;
    return static_cast<int>(up & (p1.y > p.y) & (side > 0)) -
           static_cast<int>(!up & (p1.y <= p.y) & (side < 0));
}

int chord(double firstY, double lastY, double py) {
    return static_cast<int>(lastY > py) - static_cast<int>(firstY > py);
}

bool usable(Vec2 p) {
    return std::abs(p.x) <= largestCoordinate && std::abs(p.y) <= largestCoordinate;
}

double guard(Vec2 p0, Vec2 p1) {
    return 1e-12 * (std::abs(p0.x) + std::abs(p1.x)) + 1e-200;
}

// Strictly increasing bounds from lo to hi in about `parts` equal steps, into out.
void bounds(double lo, double hi, std::size_t parts, std::vector<double> &out) {
    out.clear();
    out.reserve(parts + 1);
    out.push_back(lo);
    for (std::size_t i = 1; i < parts; ++i) {
        const double v = lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(parts);
        if (v > out.back() && v < hi)
            out.push_back(v);
    }
    out.push_back(hi);
}

// The slot of v among strictly increasing bounds: the last i with b[i] <= v, clamped to the
// slots [0, b.size() - 2]. `guess` is a hint from the uniform spacing.
inline std::size_t slotOf(const std::vector<double> &b, double scale, double v) {
    const std::size_t last = b.size() - 2;
    const double g = (v - b[0]) * scale;
    std::size_t i = 0;
    if (g > 0)
        i = g >= static_cast<double>(last) ? last : static_cast<std::size_t>(g);
    while (i > 0 && v < b[i])
        --i;
    while (i < last && v >= b[i + 1])
        ++i;
    return i;
}

// Items grouped by bucket (a counting sort, so each bucket keeps the items' order): bucket b
// holds out[start[b]] to out[start[b + 1]].
// `at` is working space.
template <typename T>
void bucket(const std::vector<std::pair<std::uint32_t, T>> &items, std::size_t buckets,
            std::vector<std::uint32_t> &start, std::vector<T> &out,
            std::vector<std::uint32_t> &at) {
    start.assign(buckets + 1, 0);
    for (const auto &item : items)
        ++start[item.first + 1];
    for (std::size_t i = 0; i < buckets; ++i)
        start[i + 1] += start[i];
    out.resize(items.size());
    at.assign(start.begin(), start.end() - 1);
    for (const auto &item : items)
        out[at[item.first]++] = item.second;
}

} // namespace

WindingIndex::WindingIndex(const PolygonSet &contours) {
    reset(contours);
}

std::size_t WindingIndex::heldBytes() const {
    return bytesOf(edges_) + bytesOf(chains_) + bytesOf(loose_) + bytesOf(rowBounds_) +
           bytesOf(columnBounds_) + bytesOf(base_) + bytesOf(cellStart_) + bytesOf(cellEdges_) +
           bytesOf(rowChordStart_) + bytesOf(rowChords_) + bytesOf(pending_) + bytesOf(listings_) +
           bytesOf(rowChordsOf_) + bytesOf(lo_) + bytesOf(hi_) + bytesOf(spans_) + bytesOf(at_);
}

void WindingIndex::reset(const PolygonSet &contours) {
    edges_.clear();
    chains_.clear();
    loose_.clear();
    minY_ = 0;
    maxY_ = -1;
    maxX_ = 0;
    rowBounds_.clear();
    columnBounds_.clear();
    rowScale_ = columnScale_ = 0;
    rows_ = columns_ = 0;
    base_.clear();
    cellStart_.clear();
    cellEdges_.clear();
    rowChordStart_.clear();
    rowChords_.clear();

    std::vector<Edge> &pending = pending_;
    auto addChain = [&](const Polygon &c, std::size_t from, std::size_t to) {
        // Edge k of the contour runs from point k - 1 (the last point for k = 0) to point k.
        auto edgeAt = [&](std::size_t k) { return Edge{c[k == 0 ? c.size() - 1 : k - 1], c[k]}; };
        bool ok = true;
        pending.clear();
        for (std::size_t k = from; k < to; ++k) {
            const Edge e = edgeAt(k);
            ok = ok && usable(e.p0) && usable(e.p1);
            if (e.p0.y != e.p1.y) { // horizontal edges never count
                ok = ok && std::abs(e.p1.y - e.p0.y) >= smallestRise;
                pending.push_back(e);
            }
        }
        if (pending.empty())
            return;
        if (!ok) {
            loose_.insert(loose_.end(), pending.begin(), pending.end());
            return;
        }
        const auto begin = static_cast<std::uint32_t>(edges_.size());
        edges_.insert(edges_.end(), pending.begin(), pending.end());
        chains_.push_back({begin, static_cast<std::uint32_t>(edges_.size()), edgeAt(from).p0.y,
                           edgeAt(to - 1).p1.y});
    };
    for (const Polygon &c : contours) {
        if (c.size() < 3)
            continue;
        if (c.size() <= 2 * chainLength) {
            addChain(c, 0, c.size());
            continue;
        }
        for (std::size_t k = 0; k < c.size(); k += chainLength)
            addChain(c, k, std::min(c.size(), k + chainLength));
    }
    if (chains_.empty())
        return;

    double minX = edges_[0].p0.x, maxX = minX;
    minY_ = edges_[0].p0.y;
    maxY_ = minY_;
    for (const Edge &e : edges_) {
        for (const Vec2 &p : {e.p0, e.p1}) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY_ = std::min(minY_, p.y);
            maxY_ = std::max(maxY_, p.y);
        }
    }
    maxX_ = maxX;

    // About cellsPerChain cells per chain, as square as the bounds allow.
    const double cells = std::max(1.0, cellsPerChain * static_cast<double>(chains_.size()));
    const double width = maxX - minX, height = maxY_ - minY_;
    double cols = width > 0 ? std::round(std::sqrt(cells * width / height)) : 1;
    cols = std::clamp(cols, 1.0, cells);
    const double rows = std::max(1.0, std::round(cells / cols));
    bounds(minY_, maxY_, static_cast<std::size_t>(rows), rowBounds_);
    rows_ = rowBounds_.size() - 1;
    rowScale_ = static_cast<double>(rows_) / height;
    if (width > 0) {
        bounds(minX, maxX, static_cast<std::size_t>(cols), columnBounds_);
        columnScale_ = static_cast<double>(columnBounds_.size() - 1) / width;
    } else {
        columnBounds_.assign({minX, std::numeric_limits<double>::infinity()});
    }
    columns_ = columnBounds_.size() - 1;

    index();
}

void WindingIndex::index() {
    const std::size_t cellCount = rows_ * columns_;
    // First, per cell, the chords of the chains whose listed cells begin just right of it;
    // summed leftwards along each row below, every cell then holds those of all chains wholly
    // right of it.
    base_.assign(cellCount, 0);
    // Chains' cells are kept as listings instead of (cell, edge) pairs so that the lists are
    // counted first and then filled in place: one allocation of their final size.
    std::vector<Listing> &listings = listings_;
    listings.clear();
    cellStart_.assign(cellCount + 1, 0);
    std::vector<std::pair<std::uint32_t, RowChord>> &rowChords = rowChordsOf_;
    rowChords.clear();
    std::vector<double> &lo = lo_, &hi = hi_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> &spans = spans_;
    spans.resize(edges_.size());
    constexpr double inf = std::numeric_limits<double>::infinity();

    // The rows in which an edge counts for some py: those meeting [min y, max y).
    auto rowSpan = [&](const Edge &e) {
        const double l = std::min(e.p0.y, e.p1.y), h = std::max(e.p0.y, e.p1.y);
        const std::size_t first = rowOf(l);
        std::size_t last = h >= maxY_ ? rows_ - 1 : rowOf(h);
        if (rowBounds_[last] >= h)
            --last; // that row begins at h
        return std::pair{first, last};
    };

    for (std::uint32_t id = 0; id < chains_.size(); ++id) {
        const Chain &ch = chains_[id];
        std::size_t rFirst = rows_, rLast = 0;
        for (std::uint32_t k = ch.begin; k < ch.end; ++k) {
            const auto [f, l] = rowSpan(edges_[k]);
            spans[k] = {static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(l)};
            rFirst = std::min(rFirst, f);
            rLast = std::max(rLast, l);
        }
        lo.assign(rLast - rFirst + 1, inf);
        hi.assign(rLast - rFirst + 1, -inf);
        for (std::uint32_t k = ch.begin; k < ch.end; ++k) {
            const Edge &e = edges_[k];
            const auto [f, l] = spans[k];
            const double yl = std::min(e.p0.y, e.p1.y), yh = std::max(e.p0.y, e.p1.y);
            const double xl = std::min(e.p0.x, e.p1.x), xh = std::max(e.p0.x, e.p1.x);
            const double slope = (e.p1.x - e.p0.x) / (e.p1.y - e.p0.y);
            const double g = guard(e.p0, e.p1);
            for (std::size_t r = f; r <= l; ++r) {
                const double xa = e.p0.x + (std::max(yl, rowBounds_[r]) - e.p0.y) * slope;
                const double xb = e.p0.x + (std::min(yh, rowBounds_[r + 1]) - e.p0.y) * slope;
                const double a = std::max(std::min(xa, xb), xl) - g;
                const double b = std::min(std::max(xa, xb), xh) + g;
                lo[r - rFirst] = std::min(lo[r - rFirst], a);
                hi[r - rFirst] = std::max(hi[r - rFirst], b);
            }
        }
        for (std::size_t r = rFirst; r <= rLast; ++r) {
            if (lo[r - rFirst] > hi[r - rFirst])
                continue; // no edge of the chain counts in this row
            const std::size_t cLo = columnOf(lo[r - rFirst]);
            const std::size_t cHi = columnOf(hi[r - rFirst]);
            // The cells in between test the chain's edges that count in this row; the others
            // add nothing there.
            std::uint32_t counting = 0;
            for (std::uint32_t k = ch.begin; k < ch.end; ++k)
                counting += static_cast<std::uint32_t>(spans[k].first <= r && spans[k].second >= r);
            for (std::size_t c = cLo; c <= cHi; ++c)
                cellStart_[r * columns_ + c + 1] += counting;
            listings.push_back({id, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(cLo),
                                static_cast<std::uint32_t>(cHi)});
            // A chain that ends at the height it starts at (a whole closed contour) has a chord
            // that never counts.
            if (cLo == 0 || ch.firstY == ch.lastY)
                continue;
            // Columns left of cLo see the chord: a fixed count when neither end lies inside
            // the row, else counted per query.
            auto fixed = [&](double y) { return y >= rowBounds_[r + 1] || y <= rowBounds_[r]; };
            if (fixed(ch.firstY) && fixed(ch.lastY)) {
                const int v = static_cast<int>(ch.lastY >= rowBounds_[r + 1]) -
                              static_cast<int>(ch.firstY >= rowBounds_[r + 1]);
                base_[r * columns_ + cLo - 1] += v;
            } else {
                rowChords.emplace_back(
                    static_cast<std::uint32_t>(r),
                    RowChord{static_cast<std::uint32_t>(cLo), ch.firstY, ch.lastY});
            }
        }
    }

    for (std::size_t r = 0; r < rows_; ++r) {
        int sum = 0;
        for (std::size_t c = columns_; c-- > 0;) {
            sum += base_[r * columns_ + c];
            base_[r * columns_ + c] = sum;
        }
    }

    // Each cell lists its edges by chain, then edge: the order in which they were counted.
    for (std::size_t i = 0; i < cellCount; ++i)
        cellStart_[i + 1] += cellStart_[i];
    cellEdges_.resize(cellStart_[cellCount]);
    {
        std::vector<std::uint32_t> &at = at_;
        at.assign(cellStart_.begin(), cellStart_.end() - 1);
        for (const Listing &l : listings) {
            const Chain &ch = chains_[l.chain];
            for (std::uint32_t k = ch.begin; k < ch.end; ++k) {
                if (spans[k].first > l.row || spans[k].second < l.row)
                    continue;
                for (std::size_t c = l.cLo; c <= l.cHi; ++c)
                    cellEdges_[at[l.row * columns_ + c]++] = k;
            }
        }
    }
    bucket(rowChords, rows_, rowChordStart_, rowChords_, at_);
    // Each row's chords by column, highest first: a query stops at the first not right of it.
    for (std::size_t r = 0; r < rows_; ++r)
        std::sort(rowChords_.begin() + rowChordStart_[r],
                  rowChords_.begin() + rowChordStart_[r + 1],
                  [](const RowChord &l, const RowChord &r) { return l.column > r.column; });
}

inline std::size_t WindingIndex::rowOf(double y) const {
    return slotOf(rowBounds_, rowScale_, y);
}

inline std::size_t WindingIndex::columnOf(double x) const {
    return columns_ == 1 ? 0 : slotOf(columnBounds_, columnScale_, x);
}

inline bool WindingIndex::locate(Vec2 p, std::size_t &row, std::size_t &column) const {
    // No indexed edge counts outside [minY, maxY) or right of every edge (nor for NaN).
    if (!(p.y >= minY_ && p.y < maxY_ && p.x <= maxX_))
        return false;
    row = rowOf(p.y);
    column = columnOf(p.x);
    return true;
}

namespace {

// Query points two by two: the per-edge test runs on both lanes at once, each lane doing the
// very operations of the scalar test (so the same rounding, and comparisons that are false for
// NaN alike). A comparison gives a lane of all ones where it holds; masking 1.0 with it counts
// it (small whole numbers add up exactly).
struct Lanes {
    __m128d x, y;
};

inline __m128d count(__m128d holds) {
    return _mm_and_pd(holds, _mm_set1_pd(1.0));
}

inline __m128d edgeWindings(Vec2 p0, Vec2 p1, Lanes p) {
    const __m128d y0 = _mm_set1_pd(p0.y), y1 = _mm_set1_pd(p1.y);
    const __m128d side =
        _mm_sub_pd(_mm_mul_pd(_mm_sub_pd(p.y, y0), _mm_set1_pd(p1.x - p0.x)),
                   _mm_mul_pd(_mm_sub_pd(p.x, _mm_set1_pd(p0.x)), _mm_set1_pd(p1.y - p0.y)));
    const __m128d zero = _mm_setzero_pd();
    const __m128d up = _mm_cmple_pd(y0, p.y);
    const __m128d plus =
        _mm_and_pd(up, _mm_and_pd(_mm_cmpgt_pd(y1, p.y), _mm_cmpgt_pd(side, zero)));
    const __m128d minus =
        _mm_andnot_pd(up, _mm_and_pd(_mm_cmple_pd(y1, p.y), _mm_cmplt_pd(side, zero)));
    return _mm_sub_pd(count(plus), count(minus));
}

inline __m128d chords(double firstY, double lastY, __m128d py) {
    return _mm_sub_pd(count(_mm_cmpgt_pd(_mm_set1_pd(lastY), py)),
                      count(_mm_cmpgt_pd(_mm_set1_pd(firstY), py)));
}

// Four query points at once where the processor has AVX: the same lane operations on twice
// the lanes (a comparison's predicate keeps its meaning for NaN, and nothing is fused), so the
// counts are those of the two-lane pass. Compiled for AVX on its own, so the rest of the build
// keeps the baseline instruction set.
template <typename RowChordT, typename EdgeT>
__attribute__((target("avx"))) void
addFour(const Vec2 (&points)[4], const RowChordT *chord, const RowChordT *chordEnd,
        std::size_t column, const std::uint32_t *listed, const std::uint32_t *listedEnd,
        const EdgeT *edges, int base, int (&w)[4]) {
    const __m256d px = _mm256_set_pd(points[3].x, points[2].x, points[1].x, points[0].x);
    const __m256d py = _mm256_set_pd(points[3].y, points[2].y, points[1].y, points[0].y);
    const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
    __m256d sum = zero;
    for (; chord != chordEnd && chord->column > column; ++chord) {
        sum = _mm256_add_pd(
            sum,
            _mm256_sub_pd(
                _mm256_and_pd(_mm256_cmp_pd(_mm256_set1_pd(chord->lastY), py, _CMP_GT_OS), one),
                _mm256_and_pd(_mm256_cmp_pd(_mm256_set1_pd(chord->firstY), py, _CMP_GT_OS), one)));
    }
    for (; listed != listedEnd; ++listed) {
        const EdgeT &e = edges[*listed];
        const __m256d y0 = _mm256_set1_pd(e.p0.y), y1 = _mm256_set1_pd(e.p1.y);
        const __m256d side =
            _mm256_sub_pd(_mm256_mul_pd(_mm256_sub_pd(py, y0), _mm256_set1_pd(e.p1.x - e.p0.x)),
                          _mm256_mul_pd(_mm256_sub_pd(px, _mm256_set1_pd(e.p0.x)),
                                        _mm256_set1_pd(e.p1.y - e.p0.y)));
        const __m256d up = _mm256_cmp_pd(y0, py, _CMP_LE_OS);
        const __m256d plus =
            _mm256_and_pd(up, _mm256_and_pd(_mm256_cmp_pd(y1, py, _CMP_GT_OS),
                                            _mm256_cmp_pd(side, zero, _CMP_GT_OS)));
        const __m256d minus =
            _mm256_andnot_pd(up, _mm256_and_pd(_mm256_cmp_pd(y1, py, _CMP_LE_OS),
                                               _mm256_cmp_pd(side, zero, _CMP_LT_OS)));
        sum =
            _mm256_add_pd(sum, _mm256_sub_pd(_mm256_and_pd(plus, one), _mm256_and_pd(minus, one)));
    }
    double counts[4];
    _mm256_storeu_pd(counts, sum);
    for (std::size_t k = 0; k < 4; ++k)
        w[k] += base + static_cast<int>(counts[k]);
}

} // namespace

template <std::size_t N>
void WindingIndex::add(const Vec2 (&points)[N], std::size_t row, std::size_t column,
                       int (&w)[N]) const {
    const std::size_t cell = row * columns_ + column;
    if constexpr (N == 4) {
        const bool avx = processorHasAvx();
        if (avx) {
            addFour(points, rowChords_.data() + rowChordStart_[row],
                    rowChords_.data() + rowChordStart_[row + 1], column,
                    cellEdges_.data() + cellStart_[cell], cellEdges_.data() + cellStart_[cell + 1],
                    edges_.data(), base_[cell], w);
            return;
        }
    }
    if constexpr (N % 2 == 0) {
        constexpr std::size_t pairs = N / 2;
        Lanes p[pairs];
        __m128d sum[pairs];
        for (std::size_t j = 0; j < pairs; ++j) {
            p[j] = {_mm_set_pd(points[2 * j + 1].x, points[2 * j].x),
                    _mm_set_pd(points[2 * j + 1].y, points[2 * j].y)};
            sum[j] = _mm_setzero_pd();
        }
        for (std::uint32_t i = rowChordStart_[row]; i < rowChordStart_[row + 1]; ++i) {
            const RowChord &rc = rowChords_[i];
            if (rc.column <= column)
                break;
            for (std::size_t j = 0; j < pairs; ++j)
                sum[j] = _mm_add_pd(sum[j], chords(rc.firstY, rc.lastY, p[j].y));
        }
        for (std::uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
            const Edge &e = edges_[cellEdges_[i]];
            for (std::size_t j = 0; j < pairs; ++j)
                sum[j] = _mm_add_pd(sum[j], edgeWindings(e.p0, e.p1, p[j]));
        }
        for (std::size_t j = 0; j < pairs; ++j) {
            w[2 * j] += base_[cell] + static_cast<int>(_mm_cvtsd_f64(sum[j]));
            w[2 * j + 1] +=
                base_[cell] + static_cast<int>(_mm_cvtsd_f64(_mm_unpackhi_pd(sum[j], sum[j])));
        }
    } else {
        for (int &v : w)
            v += base_[cell];
        for (std::uint32_t i = rowChordStart_[row]; i < rowChordStart_[row + 1]; ++i) {
            const RowChord &rc = rowChords_[i];
            if (rc.column <= column)
                break;
            for (std::size_t k = 0; k < N; ++k)
                w[k] += chord(rc.firstY, rc.lastY, points[k].y);
        }
        for (std::uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
            const Edge &e = edges_[cellEdges_[i]];
            for (std::size_t k = 0; k < N; ++k)
                w[k] += edgeWinding(e.p0, e.p1, points[k]);
        }
    }
}

int WindingIndex::winding(Vec2 p) const {
    int w[1] = {0};
    for (const Edge &e : loose_)
        w[0] += edgeWinding(e.p0, e.p1, p);
    std::size_t r = 0, c = 0;
    if (locate(p, r, c))
        add({p}, r, c, w);
    return w[0];
}

template <std::size_t N> void WindingIndex::windings(const Vec2 (&points)[N], int (&w)[N]) const {
    // Rows and columns are intervals found in order, so the points share a cell exactly when
    // the corners of their bounding box do (none being NaN).
    Vec2 lo = points[0], hi = points[0];
    bool nan = false;
    for (const Vec2 &p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        nan |= std::isnan(p.x) | std::isnan(p.y);
    }
    std::size_t row = 0, column = 0, hiRow = 0, hiColumn = 0;
    const bool together = !nan && locate(lo, row, column) && locate(hi, hiRow, hiColumn) &&
                          row == hiRow && column == hiColumn;
    if (!together) {
        for (std::size_t k = 0; k < N; ++k)
            w[k] = winding(points[k]);
        return;
    }
    for (int &v : w)
        v = 0;
    for (const Edge &e : loose_) {
        for (std::size_t k = 0; k < N; ++k)
            w[k] += edgeWinding(e.p0, e.p1, points[k]);
    }
    add(points, row, column, w);
}

template void WindingIndex::windings<2>(const Vec2 (&)[2], int (&)[2]) const;
template void WindingIndex::windings<4>(const Vec2 (&)[4], int (&)[4]) const;

std::pair<int, int> WindingIndex::winding(Vec2 a, Vec2 b) const {
    int w[2];
    windings({a, b}, w);
    return {w[0], w[1]};
}

} // namespace pictavo
