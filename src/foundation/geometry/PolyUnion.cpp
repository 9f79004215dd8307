#include "foundation/geometry/PolyUnion.h"

#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Geo.h"
#include "foundation/geometry/HeldBytes.h"
#include "foundation/geometry/WindingIndex.h"
#include "platform/ProcessorAvx.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <immintrin.h>
#include <numbers>
#include <utility>

namespace pictavo {

namespace {

constexpr double grid = 256.0;
constexpr double paramLow = 1e-9;
constexpr double paramHigh = 0.999999999;
constexpr double splitDistance = 3.0 / 256.0;
constexpr double pieceMinimum = 1.0 / 512.0;
constexpr double closeDistance = 1.5;
constexpr double jumpDistance = 0.8;
constexpr double probeOffset = 0.05;
// Snapping moves a point by at most half a grid diagonal, about 0.0028.
constexpr double fineProbeOffset = 0.006;

using Key = PolyUnion::Key;

// Valid only for points that passed the range check of boundary().
Key gridKey(Vec2 p) {
    return {std::llround(p.x * grid), std::llround(p.y * grid)};
}

bool inRange(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= PolyUnion::maxCoordinate &&
           std::abs(p.y) <= PolyUnion::maxCoordinate;
}

// |d| > limit and |d| < limit with the rounding of hypot: the squared length decides when it is
// clear of the limit by far more than its own rounding error (a few ulps); hypot decides the
// rest, so the answers are those of comparing d.length() itself.
constexpr double squareMargin = 1e-9;

bool longerThan(Vec2 d, double limit) {
    const double sq = d.lengthSquared(), lim2 = limit * limit;
    if (sq > lim2 * (1 + squareMargin))
        return true;
    if (sq < lim2 * (1 - squareMargin))
        return false;
    return d.length() > limit;
}

bool shorterThan(Vec2 d, double limit) {
    const double sq = d.lengthSquared(), lim2 = limit * limit;
    if (sq < lim2 * (1 - squareMargin))
        return true;
    if (sq > lim2 * (1 + squareMargin))
        return false;
    return d.length() < limit;
}

struct Edge {
    Vec2 a, b;
    std::uint32_t ia, ib; // vertex ids of a and b
};

// A stretch of an edge between two consecutive cuts, by vertex ids. Its ends are the vertices'
// points, except that the first piece of an edge starts at the edge's own (snapped) start and
// the last ends at its own end: the same grid point, but zeros keep their sign.
struct Piece {
    std::uint32_t va, vb, edge;
    bool ownStart, ownEnd;
};

// A boundary piece, turned so that the covered side lies on its left.
struct Oriented {
    Vec2 a, b;
    std::uint32_t va, vb;
};

// A 64-bit finaliser (MurmurHash3's): spreads keys over the slots of a hash table.
std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// Grid vertices numbered in the order of their first insertion; a vertex's point is the first
// point inserted under its key. Points inserted lie on the grid, so two of them share a key
// exactly when they compare equal (a zero of either sign being the same vertex).
class VertexTable {
public:
    // Empties the table for about `expected` vertices.
    void reset(std::size_t expected) {
        std::size_t n = 16;
        while (n < 2 * expected)
            n *= 2;
        slots_.assign(n, empty);
        points_.clear();
        points_.reserve(expected);
    }

    std::uint32_t insert(Vec2 p) {
        if (2 * (points_.size() + 1) > slots_.size())
            rehash();
        for (std::size_t i = slotOf(p);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == empty) {
                slots_[i] = static_cast<std::uint32_t>(points_.size());
                points_.push_back(p);
                return slots_[i];
            }
            if (points_[slots_[i]] == p)
                return slots_[i];
        }
    }

    const std::vector<Vec2> &points() const { return points_; }
    std::size_t heldBytes() const { return bytesOf(slots_) + bytesOf(points_); }

private:
    static constexpr std::uint32_t empty = 0xffffffffu;

    std::size_t slotOf(Vec2 p) const {
        // + 0.0 turns -0.0 into +0.0, so both zeros land in the same slot.
        const std::uint64_t h =
            mix(std::bit_cast<std::uint64_t>(p.x + 0.0) * 0x9e3779b97f4a7c15ull ^
                std::bit_cast<std::uint64_t>(p.y + 0.0));
        return static_cast<std::size_t>(h) & (slots_.size() - 1);
    }

    void rehash() {
        slots_.assign(slots_.size() * 2, empty);
        for (std::uint32_t id = 0; id < points_.size(); ++id) {
            std::size_t i = slotOf(points_[id]);
            while (slots_[i] != empty)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = id;
        }
    }

    std::vector<std::uint32_t> slots_;
    std::vector<Vec2> points_;
};

// The snapped directed edges of every contour of three points or more, their ends entered in
// the vertex table edge by edge.
void collectEdges(const PolygonSet &contours, std::size_t points, VertexTable &table,
                  std::vector<Edge> &edges) {
    edges.clear();
    edges.reserve(points);
    for (const Polygon &c : contours) {
        if (c.size() < 3)
            continue;
        const Vec2 first = PolyUnion::snap(c[0]);
        Vec2 a = first;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const Vec2 b = i + 1 < c.size() ? PolyUnion::snap(c[i + 1]) : first;
            if (longerThan(a - b, 1e-6))
                edges.push_back({a, b, 0, 0});
            a = b;
        }
    }
    // An edge that starts where the one before ended has that vertex already.
    for (std::size_t k = 0; k < edges.size(); ++k) {
        Edge &e = edges[k];
        e.ia = k > 0 && edges[k - 1].b == e.a ? edges[k - 1].ib : table.insert(e.a);
        e.ib = table.insert(e.b);
    }
}

// The parameters of the crossing of two edges' lines, f1 first in input order as the parameters
// are defined that way: t = tn / c along f1 and u = un / c along f2.
struct Crossing {
    Vec2 d1;
    double c, tn, un;
};

Crossing crossingOf(const Edge &f1, const Edge &f2) {
    const Vec2 d1 = f1.b - f1.a;
    const Vec2 d2 = f2.b - f2.a;
    const Vec2 w = f2.a - f1.a;
    return {d1, cross(d1, d2), cross(w, d2), cross(w, d1)};
}

// Whether both parameters can lie strictly inside (0, 1) on lines that are not near parallel
// (|c| >= 1e-12). When a numerator and c differ in sign, or it is not smaller than c in size,
// the rounded quotient is <= 0 or >= 1 (division and rounding keep signs and order), so the
// exact test would refuse it too. Both signs of c are tested (each test fails for the other
// sign) and joined without branches: the outcome is unpredictable and most pairs fail.
bool mayCross(const Crossing &x) {
    const double c = x.c, tn = x.tn, un = x.un;
    const int positive = static_cast<int>(tn > 0) & static_cast<int>(tn < c) &
                         static_cast<int>(un > 0) & static_cast<int>(un < c);
    const int negative = static_cast<int>(tn < 0) & static_cast<int>(tn > c) &
                         static_cast<int>(un < 0) & static_cast<int>(un > c);
    return static_cast<bool>(static_cast<int>(std::abs(c) >= 1e-12) & (positive | negative));
}

// mayCross() of f1 against the edges ids[0, count), four at a time where the processor has AVX
// (compiled for it on its own, so the rest of the build keeps the baseline instruction set):
// keeps those that may cross at the front of ids, in order, and tells how many. Each lane does
// the very operations of crossingOf() with f1 first, whatever the input order: swapping two
// edges negates c exactly and turns (tn, un) into (-un, -tn), which mayCross() answers alike.
// The few left over are screened in input order as usual.
__attribute__((target("avx"))) std::size_t screenFourAtOnce(const Edge &f1, std::uint32_t f1Id,
                                                            const std::vector<Edge> &edges,
                                                            std::uint32_t *ids, std::size_t count) {
    const __m256d ax = _mm256_set1_pd(f1.a.x), ay = _mm256_set1_pd(f1.a.y);
    const __m256d dx = _mm256_set1_pd(f1.b.x - f1.a.x), dy = _mm256_set1_pd(f1.b.y - f1.a.y);
    const __m256d zero = _mm256_setzero_pd(), tiny = _mm256_set1_pd(1e-12);
    const __m256d sign = _mm256_set1_pd(-0.0);
    std::size_t hits = 0, k = 0;
    for (; k + 4 <= count; k += 4) {
        const Edge &e0 = edges[ids[k]], &e1 = edges[ids[k + 1]], &e2 = edges[ids[k + 2]],
                   &e3 = edges[ids[k + 3]];
        const __m256d bx = _mm256_set_pd(e3.a.x, e2.a.x, e1.a.x, e0.a.x);
        const __m256d by = _mm256_set_pd(e3.a.y, e2.a.y, e1.a.y, e0.a.y);
        const __m256d ex = _mm256_sub_pd(_mm256_set_pd(e3.b.x, e2.b.x, e1.b.x, e0.b.x), bx);
        const __m256d ey = _mm256_sub_pd(_mm256_set_pd(e3.b.y, e2.b.y, e1.b.y, e0.b.y), by);
        const __m256d wx = _mm256_sub_pd(bx, ax), wy = _mm256_sub_pd(by, ay);
        const __m256d c = _mm256_sub_pd(_mm256_mul_pd(dx, ey), _mm256_mul_pd(dy, ex));
        const __m256d tn = _mm256_sub_pd(_mm256_mul_pd(wx, ey), _mm256_mul_pd(wy, ex));
        const __m256d un = _mm256_sub_pd(_mm256_mul_pd(wx, dy), _mm256_mul_pd(wy, dx));
        const __m256d positive = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(tn, zero, _CMP_GT_OQ), _mm256_cmp_pd(tn, c, _CMP_LT_OQ)),
            _mm256_and_pd(_mm256_cmp_pd(un, zero, _CMP_GT_OQ), _mm256_cmp_pd(un, c, _CMP_LT_OQ)));
        const __m256d negative = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(tn, zero, _CMP_LT_OQ), _mm256_cmp_pd(tn, c, _CMP_GT_OQ)),
            _mm256_and_pd(_mm256_cmp_pd(un, zero, _CMP_LT_OQ), _mm256_cmp_pd(un, c, _CMP_GT_OQ)));
        const __m256d steep = _mm256_cmp_pd(_mm256_andnot_pd(sign, c), tiny, _CMP_GE_OQ);
        const int mask = _mm256_movemask_pd(_mm256_and_pd(steep, _mm256_or_pd(positive, negative)));
        for (int j = 0; j < 4; ++j) {
            ids[hits] = ids[k + static_cast<std::size_t>(j)];
            hits += static_cast<std::size_t>((mask >> j) & 1);
        }
    }
    for (; k < count; ++k) {
        const Crossing x = crossingOf(edges[std::min(f1Id, ids[k])], edges[std::max(f1Id, ids[k])]);
        ids[hits] = ids[k];
        hits += static_cast<std::size_t>(mayCross(x));
    }
    return hits;
}

struct Keyed {
    std::uint64_t key;
    std::uint32_t item;
};

// Sorts by key, keeping the order of equal keys: digitBits at a time from the lowest, as many
// passes as the largest key needs. `buffer` is working space.
template <int digitBits> void radixSort(std::vector<Keyed> &items, std::vector<Keyed> &buffer) {
    constexpr std::uint64_t digitMask = (1u << digitBits) - 1;
    std::uint64_t largest = 0;
    for (const Keyed &k : items)
        largest = std::max(largest, k.key);
    buffer.resize(items.size());
    for (int shift = 0; shift < 64 && largest >> shift != 0; shift += digitBits) {
        std::uint32_t count[1u << digitBits] = {};
        for (const Keyed &k : items)
            ++count[(k.key >> shift) & digitMask];
        std::uint32_t sum = 0;
        for (std::uint32_t &c : count)
            sum += std::exchange(c, sum);
        for (const Keyed &k : items)
            buffer[count[(k.key >> shift) & digitMask]++] = k;
        items.swap(buffer);
    }
}

// Few items are sorted a byte at a time (clearing and summing many counts would cost more than
// the passes they save), many 11 bits at a time.
void radixSort(std::vector<Keyed> &items, std::vector<Keyed> &buffer) {
    if (items.size() < 512)
        radixSort<8>(items, buffer);
    else
        radixSort<11>(items, buffer);
}

// Proper crossings of edge interiors enter the vertex table, snapped. Edges are swept in order
// of their left end (then input order) so that only pairs whose boxes overlap are solved.
struct Swept {
    double minX, maxX, minY, maxY;
    std::uint32_t edge;
};

// Working space of addCrossings().
struct SweepSpace {
    std::vector<Keyed> keys, buffer;
    std::vector<Swept> order;
    std::vector<std::uint32_t> overlapping;

    std::size_t heldBytes() const {
        return bytesOf(keys) + bytesOf(buffer) + bytesOf(order) + bytesOf(overlapping);
    }
};

void addCrossings(const std::vector<Edge> &edges, VertexTable &table, SweepSpace &space) {
    // The ends lie on the grid, so 256 x is a whole number (scaling by a power of two is
    // exact) of at most 39 bits: its offset from the least is a key in the order of x, both
    // zeros alike, and sorting it keeps input order among equals.
    std::vector<Keyed> &keys = space.keys;
    keys.resize(edges.size());
    std::int64_t least = 0;
    for (std::uint32_t i = 0; i < edges.size(); ++i) {
        const auto g = static_cast<std::int64_t>(std::min(edges[i].a.x, edges[i].b.x) * grid);
        least = i == 0 ? g : std::min(least, g);
        keys[i] = {static_cast<std::uint64_t>(g), i};
    }
    for (Keyed &k : keys)
        k.key -= static_cast<std::uint64_t>(least);
    radixSort(keys, space.buffer);
    std::vector<Swept> &order = space.order;
    order.resize(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Edge &e = edges[keys[i].item];
        order[i] = {std::min(e.a.x, e.b.x), std::max(e.a.x, e.b.x), std::min(e.a.y, e.b.y),
                    std::max(e.a.y, e.b.y), keys[i].item};
    }
    std::vector<std::uint32_t> &overlapping = space.overlapping;
    overlapping.resize(order.size());
    const bool avx = processorHasAvx();
    for (std::size_t oi = 0; oi < order.size(); ++oi) {
        const Swept &s1 = order[oi];
        // The edges of the next boxes that overlap this one, gathered without branching on y.
        std::size_t count = 0;
        for (std::size_t oj = oi + 1; oj < order.size() && order[oj].minX <= s1.maxX; ++oj) {
            overlapping[count] = order[oj].edge;
            count += static_cast<std::size_t>(order[oj].minY <= s1.maxY) &
                     static_cast<std::size_t>(order[oj].maxY >= s1.minY);
        }
        // Those that may cross, kept in place, then solved.
        std::size_t hits = 0;
        if (avx) {
            hits = screenFourAtOnce(edges[s1.edge], s1.edge, edges, overlapping.data(), count);
        } else {
            for (std::size_t k = 0; k < count; ++k) {
                const std::uint32_t other = overlapping[k];
                const Crossing x =
                    crossingOf(edges[std::min(s1.edge, other)], edges[std::max(s1.edge, other)]);
                overlapping[hits] = other;
                hits += static_cast<std::size_t>(mayCross(x));
            }
        }
        for (std::size_t k = 0; k < hits; ++k) {
            const std::uint32_t other = overlapping[k];
            const Edge &f1 = edges[std::min(s1.edge, other)];
            const Crossing x = crossingOf(f1, edges[std::max(s1.edge, other)]);
            const double t = x.tn / x.c;
            const double u = x.un / x.c;
            if (t > paramLow && t < paramHigh && u > paramLow && u < paramHigh)
                table.insert(PolyUnion::snap(f1.a + x.d1 * t));
        }
    }
}

// Vertices bucketed in a uniform grid, to find those near an edge.
class VertexGrid {
public:
    void reset(const std::vector<Vec2> &points) {
        const BoundingBox box = BoundingBox::of(points).value_or(BoundingBox{});
        minX_ = box.minX;
        maxX_ = box.maxX;
        minY_ = box.minY;
        maxY_ = box.maxY;
        // About one vertex per cell, as square as the bounds allow.
        const double cells = static_cast<double>(points.size());
        const double w = maxX_ - minX_, h = maxY_ - minY_;
        double cols = w > 0 && h > 0 ? std::round(std::sqrt(cells * w / h)) : w > 0 ? cells : 1;
        cols = std::clamp(cols, 1.0, cells);
        const double rows = h > 0 ? std::clamp(std::round(cells / cols), 1.0, cells) : 1;
        cols_ = static_cast<std::size_t>(cols);
        rows_ = static_cast<std::size_t>(rows);
        cellW_ = w > 0 ? w / cols : 1;
        cellH_ = h > 0 ? h / rows : 1;
        // Cells are found by multiplying: a point lands within rounding of where dividing
        // would put it, and every search reaches far beyond that.
        perW_ = 1 / cellW_;
        perH_ = 1 / cellH_;
        start_.assign(cols_ * rows_ + 1, 0);
        for (const Vec2 &p : points)
            ++start_[cellOf(p) + 1];
        for (std::size_t i = 0; i + 1 < start_.size(); ++i)
            start_[i + 1] += start_[i];
        held_.resize(points.size());
        at_.assign(start_.begin(), start_.end() - 1);
        for (std::uint32_t id = 0; id < points.size(); ++id)
            held_[at_[cellOf(points[id])]++] = {points[id], id};
    }

    std::size_t heldBytes() const { return bytesOf(start_) + bytesOf(held_) + bytesOf(at_); }

    // Calls f(point, id) once for every vertex in the cells that hold points within `margin`
    // of the segment a-b (and maybe a few more).
    template <typename F> void near(Vec2 a, Vec2 b, double margin, F &&f) const {
        const double loY = std::min(a.y, b.y), hiY = std::max(a.y, b.y);
        const double loX = std::min(a.x, b.x), hiX = std::max(a.x, b.x);
        const std::size_t r0 = rowOf(loY - margin), r1 = rowOf(hiY + margin);
        const double slope = a.y != b.y ? (b.x - a.x) / (b.y - a.y) : 0;
        for (std::size_t r = r0; r <= r1; ++r) {
            // The part of the segment within `margin` of this row's band, widened by `margin`.
            double x0 = loX, x1 = hiX;
            if (a.y != b.y) {
                const double y0 = std::max(loY, minY_ + static_cast<double>(r) * cellH_ - margin);
                const double y1 =
                    std::min(hiY, minY_ + static_cast<double>(r + 1) * cellH_ + margin);
                if (y0 > y1)
                    continue;
                const double xa = a.x + (y0 - a.y) * slope, xb = a.x + (y1 - a.y) * slope;
                x0 = std::max(loX, std::min(xa, xb));
                x1 = std::min(hiX, std::max(xa, xb));
            }
            const std::size_t c0 = columnOf(x0 - margin), c1 = columnOf(x1 + margin);
            for (std::size_t i = start_[r * cols_ + c0]; i < start_[r * cols_ + c1 + 1]; ++i)
                f(held_[i].p, held_[i].id);
        }
    }

private:
    static std::size_t slot(double v, std::size_t count) {
        if (!(v > 0))
            return 0;
        return v >= static_cast<double>(count - 1) ? count - 1 : static_cast<std::size_t>(v);
    }
    std::size_t columnOf(double x) const { return slot((x - minX_) * perW_, cols_); }
    std::size_t rowOf(double y) const { return slot((y - minY_) * perH_, rows_); }
    std::size_t cellOf(Vec2 p) const { return rowOf(p.y) * cols_ + columnOf(p.x); }

    struct Held {
        Vec2 p;
        std::uint32_t id;
    };
    double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0, cellW_ = 1, cellH_ = 1, perW_ = 1, perH_ = 1;
    std::size_t cols_ = 1, rows_ = 1;
    std::vector<std::uint32_t> start_, at_;
    std::vector<Held> held_; // the vertices cell by cell
};

struct Cut {
    double t;
    std::uint32_t id;
};

// Every edge cut at the grid vertices lying on it (within 3/256), in order along it; vertices
// at the same parameter keep the vertex table's order.
void splitEdges(const std::vector<Edge> &edges, const std::vector<Vec2> &vertices,
                VertexGrid &nearby, std::vector<Cut> &cuts, std::vector<Piece> &pieces) {
    nearby.reset(vertices);
    // Well beyond the split distance and the rounding of the grid's arithmetic.
    constexpr double searchMargin = 4 * splitDistance;
    pieces.clear();
    pieces.reserve(2 * edges.size());
    // A vertex is met at most once per edge (rows are apart, and a row's cells are taken once).
    cuts.resize(vertices.size());
    for (std::uint32_t ei = 0; ei < edges.size(); ++ei) {
        const Edge &e = edges[ei];
        const Vec2 d = e.b - e.a;
        const double len2 = d.lengthSquared();
        if (len2 < 1e-12)
            continue;
        // |cross(v - a, d)| / |d| is the distance from v to the edge's line; twice the split
        // distance leaves room for every rounding, so no vertex the exact test takes is skipped.
        // Screened without branches (whether a vertex passes is unpredictable), then tested
        // exactly.
        const double reach2 = 4 * splitDistance * splitDistance * len2;
        std::size_t n = 0;
        nearby.near(e.a, e.b, searchMargin, [&](Vec2 v, std::uint32_t id) {
            const double side = cross(v - e.a, d);
            const double t = dot(v - e.a, d) / len2;
            cuts[n] = {t, id};
            n += static_cast<std::size_t>(static_cast<int>(side * side <= reach2) &
                                          static_cast<int>(t > paramLow) &
                                          static_cast<int>(t < paramHigh));
        });
        std::size_t kept = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2 v = vertices[cuts[i].id];
            if (shorterThan(v - (e.a + d * cuts[i].t), splitDistance))
                cuts[kept++] = cuts[i];
        }
        std::sort(
            cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(kept),
            [](const Cut &l, const Cut &r) { return l.t < r.t || (l.t == r.t && l.id < r.id); });
        // From the edge's start through the cuts to its end; pieces too short are skipped.
        std::uint32_t from = e.ia;
        Vec2 fromPoint = e.a;
        bool fromOwn = true;
        auto cutTo = [&](std::uint32_t to, Vec2 toPoint, bool toOwn) {
            if (longerThan(fromPoint - toPoint, pieceMinimum))
                pieces.push_back({from, to, ei, fromOwn, toOwn});
            from = to;
            fromPoint = toPoint;
            fromOwn = false;
        };
        for (std::size_t i = 0; i < kept; ++i)
            cutTo(cuts[i].id, vertices[cuts[i].id], false);
        cutTo(e.ib, e.b, true);
    }
}

// Unique pieces (by their two vertices, the first in piece order stays) that separate covered
// from uncovered, turned so that the covered side is on their left.
// `seen` and `unique` are working space; `covered` is rebuilt over the input.
void boundaryPieces(const std::vector<Piece> &pieces, const std::vector<Edge> &edges,
                    const std::vector<Vec2> &vertices, const PolygonSet &input,
                    std::vector<std::uint64_t> &seen, std::vector<std::uint32_t> &unique,
                    WindingIndex &covered, std::vector<Oriented> &out) {
    unique.clear();
    {
        std::size_t n = 16;
        while (n < 2 * pieces.size())
            n *= 2;
        constexpr std::uint64_t empty = ~0ull;
        seen.assign(n, empty);
        for (std::uint32_t pi = 0; pi < pieces.size(); ++pi) {
            const Piece &p = pieces[pi];
            const std::uint64_t k =
                static_cast<std::uint64_t>(std::min(p.va, p.vb)) << 32 | std::max(p.va, p.vb);
            for (std::size_t i = mix(k) & (n - 1);; i = (i + 1) & (n - 1)) {
                if (seen[i] == k)
                    break;
                if (seen[i] == empty) {
                    seen[i] = k;
                    unique.push_back(pi);
                    break;
                }
            }
        }
    }

    covered.reset(input);
    out.clear();
    out.reserve(unique.size());
    for (const std::uint32_t pi : unique) {
        const Piece &p = pieces[pi];
        const Vec2 a = p.ownStart ? edges[p.edge].a : vertices[p.va];
        const Vec2 b = p.ownEnd ? edges[p.edge].b : vertices[p.vb];
        const Vec2 d = b - a;
        // Coordinates are bounded, so the plain square root cannot overflow: hypot's care for
        // that costs more than the rest of a small union's probes.
        const double len = std::sqrt(d.lengthSquared());
        if (len < 1e-9)
            continue;
        const Vec2 m = (a + b) / 2;
        const Vec2 n = Vec2{-d.y, d.x} / len;
        // When the probes agree they may have jumped over a wedge narrower than their offset
        // next to a crossing; the answer is then that of the fine probes, closer in but still
        // beyond what snapping moved the piece. Both pairs are counted in one pass.
        const double o = std::min(0.4 * len, probeOffset);
        const double fine = std::min(0.4 * len, fineProbeOffset);
        int w[4];
        covered.windings({m + n * o, m - n * o, m + n * fine, m - n * fine}, w);
        const bool coarseAgree = (w[0] != 0) == (w[1] != 0);
        const bool left = (coarseAgree ? w[2] : w[0]) != 0;
        const bool right = (coarseAgree ? w[3] : w[1]) != 0;
        if (left == right)
            continue;
        out.push_back(left ? Oriented{a, b, p.va, p.vb} : Oriented{b, a, p.vb, p.va});
    }
}

// Working space for trace().
struct TraceSpace {
    std::vector<std::uint32_t> first, startsAt, at, open;
    std::vector<char> traced;
    Polygon contour;

    std::size_t heldBytes() const {
        return bytesOf(first) + bytesOf(startsAt) + bytesOf(at) + bytesOf(open) + bytesOf(traced) +
               bytesOf(contour);
    }
};

// Walks the boundary pieces into closed contours, taking the sharpest turn at each vertex.
// Nothing when a walk cannot be closed.
std::optional<PolygonSet> trace(const std::vector<Oriented> &pieces, std::size_t vertexCount,
                                TraceSpace &space) {
    // The pieces starting at each vertex, in piece order.
    std::vector<std::uint32_t> &first = space.first, &startsAt = space.startsAt;
    first.assign(vertexCount + 1, 0);
    startsAt.resize(pieces.size());
    for (const Oriented &p : pieces)
        ++first[p.va + 1];
    for (std::size_t v = 0; v < vertexCount; ++v)
        first[v + 1] += first[v];
    {
        std::vector<std::uint32_t> &at = space.at;
        at.assign(first.begin(), first.end() - 1);
        for (std::uint32_t i = 0; i < pieces.size(); ++i)
            startsAt[at[pieces[i].va]++] = i;
    }
    std::vector<char> &traced = space.traced;
    traced.assign(pieces.size(), 0);
    std::vector<std::uint32_t> &open = space.open;
    PolygonSet result;
    for (std::size_t r = 0; r < pieces.size(); ++r) {
        if (traced[r])
            continue;
        const Vec2 s = pieces[r].a;
        const std::uint32_t ks = pieces[r].va;
        // Walked in kept space, then copied out at its final size.
        Polygon &contour = space.contour;
        contour.clear();
        std::size_t cur = r;
        while (true) {
            traced[cur] = 1;
            contour.push_back(pieces[cur].a);
            const Vec2 e = pieces[cur].b;
            const std::uint32_t ke = pieces[cur].vb;
            if (ke == ks)
                break;
            std::optional<std::size_t> next;
            const bool found = first[ke] < first[ke + 1];
            open.clear();
            for (std::uint32_t j = first[ke]; j < first[ke + 1]; ++j) {
                const std::uint32_t i = startsAt[j];
                if (!traced[i] && !shorterThan(pieces[i].b - pieces[i].a, 1e-9))
                    open.push_back(i);
            }
            if (open.size() == 1) {
                next = open[0];
            } else if (open.size() > 1) {
                const Vec2 a = pieces[cur].a;
                const double back = std::atan2(-(e.y - a.y), -(e.x - a.x));
                double best = 0;
                for (const std::uint32_t i : open) {
                    const Vec2 d = pieces[i].b - pieces[i].a;
                    double delta = std::atan2(d.y, d.x) - back;
                    while (delta <= 1e-9)
                        delta += 2 * std::numbers::pi;
                    while (delta > 2 * std::numbers::pi)
                        delta -= 2 * std::numbers::pi;
                    if (!next || delta < best) {
                        next = i;
                        best = delta;
                    }
                }
            }
            if (!next && shorterThan(e - s, closeDistance)) {
                // Stuck next to the start (snapping moved a vertex): close here, keeping the
                // end point, or the closing edge would cut a corner (and half of a thin body)
                // off. Closing on proximity alone, before following the boundary on, would
                // cut off every outline whose edges are shorter than the distance, such as
                // small discs.
                contour.push_back(e);
                break;
            }
            if (!next && !found) {
                double best = jumpDistance;
                for (std::size_t i = 0; i < pieces.size(); ++i) {
                    if (traced[i])
                        continue;
                    const Vec2 d = pieces[i].a - e;
                    if (shorterThan(d, best)) {
                        next = i;
                        best = d.length();
                    }
                }
            }
            if (!next)
                return std::nullopt;
            cur = *next;
        }
        if (contour.size() >= 3 && std::abs(Geo::signedArea(contour)) >= 1)
            result.push_back(contour);
    }
    return result;
}

// What one union works in, kept per thread from call to call at the size the largest call
// needed, so that the calls of a session stop allocating (and the allocator stops handing the
// memory back to the system and faulting it in again). Beyond PolyUnion::keptWorkspaceBytes it is
// released after the call, so one huge union does not hold its memory for the thread's lifetime.
struct Workspace {
    VertexTable table;
    std::vector<Edge> edges;
    SweepSpace sweep;
    VertexGrid nearby;
    std::vector<Cut> cuts;
    std::vector<Piece> pieces;
    std::vector<std::uint64_t> seen;
    std::vector<std::uint32_t> unique;
    WindingIndex covered;
    std::vector<Oriented> boundary;
    TraceSpace trace;

    std::size_t heldBytes() const {
        return table.heldBytes() + bytesOf(edges) + sweep.heldBytes() + nearby.heldBytes() +
               bytesOf(cuts) + bytesOf(pieces) + bytesOf(seen) + bytesOf(unique) +
               covered.heldBytes() + bytesOf(boundary) + trace.heldBytes();
    }
};

// Releases the thread's workspace on leaving a union when it grew beyond
// PolyUnion::keptWorkspaceBytes.
class WorkspaceLease {
public:
    WorkspaceLease() : ws_(space()) {}
    ~WorkspaceLease() {
        if (ws_.heldBytes() > PolyUnion::keptWorkspaceBytes)
            ws_ = Workspace{};
    }
    WorkspaceLease(const WorkspaceLease &) = delete;
    WorkspaceLease &operator=(const WorkspaceLease &) = delete;
    Workspace &operator*() const { return ws_; }

    static Workspace &space() {
        thread_local Workspace ws;
        return ws;
    }

private:
    Workspace &ws_;
};

} // namespace

std::optional<PolyUnion::Key> PolyUnion::key(Vec2 p) {
    if (!inRange(p))
        return std::nullopt;
    return gridKey(p);
}

namespace {

// std::round (halves away from zero, zeros keep their sign) without a library call where the
// whole part fits 64 bits: v minus its truncation is exact, so the half test is too.
double roundHalfAway(double v) {
    if (!(std::abs(v) < 0x1p62))
        return std::round(v);
    double r = static_cast<double>(static_cast<std::int64_t>(v));
    const double rest = v - r;
    r += static_cast<double>(static_cast<int>(rest >= 0.5) - static_cast<int>(rest <= -0.5));
    return std::copysign(r, v);
}

} // namespace

std::size_t PolyUnion::workspaceBytes() {
    return WorkspaceLease::space().heldBytes();
}

Vec2 PolyUnion::snap(Vec2 v) {
    return {roundHalfAway(v.x * grid) / grid, roundHalfAway(v.y * grid) / grid};
}

PolygonSet PolyUnion::boundary(const PolygonSet &contours) {
    for (const Polygon &c : contours) {
        if (c.size() < 3)
            continue;
        for (const Vec2 &p : c) {
            if (!inRange(p))
                return {};
        }
    }
    std::size_t points = 0;
    for (const Polygon &c : contours)
        points += c.size();
    const WorkspaceLease lease;
    Workspace &ws = *lease;
    VertexTable &table = ws.table;
    table.reset(points);
    const std::vector<Edge> &edges = ws.edges;
    collectEdges(contours, points, table, ws.edges);
    if (edges.empty())
        return {};
    addCrossings(edges, table, ws.sweep);

    const std::vector<Piece> &pieces = ws.pieces;
    splitEdges(edges, table.points(), ws.nearby, ws.cuts, ws.pieces);
    if (pieces.size() == edges.size()) {
        PolygonSet untouched;
        for (const Polygon &c : contours) {
            if (c.size() > 2)
                untouched.push_back(c);
        }
        return untouched;
    }

    boundaryPieces(pieces, edges, table.points(), contours, ws.seen, ws.unique, ws.covered,
                   ws.boundary);
    if (ws.boundary.empty())
        return {};
    return trace(ws.boundary, table.points().size(), ws.trace).value_or(PolygonSet{});
}

} // namespace pictavo
