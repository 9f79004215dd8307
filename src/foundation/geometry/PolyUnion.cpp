#include "foundation/geometry/PolyUnion.h"

#include "foundation/geometry/Geo.h"
#include "foundation/geometry/WindingIndex.h"

#include <algorithm>
#include <cmath>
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

struct Box {
    double minX, minY, maxX, maxY;
};

Box boxOf(Vec2 a, Vec2 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

struct Edge {
    Vec2 a, b;
    Box box;
};

struct Piece {
    Vec2 a, b;
    Key ka, kb;
};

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

// The positions of the first entry of every distinct key, in entry order. Sorting beats a hash
// set here: no allocation per entry.
template <typename Key> std::vector<std::size_t> firstOfEachKey(const std::vector<Key> &keys) {
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
        return keys[l] < keys[r] || (keys[l] == keys[r] && l < r);
    });
    std::vector<std::size_t> first;
    first.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || keys[order[i]] != keys[order[i - 1]])
            first.push_back(order[i]);
    }
    std::sort(first.begin(), first.end());
    return first;
}

// Grid vertices in insertion order: the first point inserted under each key.
class VertexTable {
public:
    void insert(Vec2 p) {
        keys_.push_back(gridKey(p));
        entries_.push_back(p);
    }
    std::vector<Vec2> points() const {
        std::vector<Vec2> out;
        for (std::size_t i : firstOfEachKey(keys_))
            out.push_back(entries_[i]);
        return out;
    }

private:
    std::vector<Key> keys_;
    std::vector<Vec2> entries_;
};

// The snapped directed edges of every contour of three points or more.
std::vector<Edge> collectEdges(const PolygonSet &contours) {
    std::vector<Edge> edges;
    for (const Polygon &c : contours) {
        if (c.size() < 3)
            continue;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const Vec2 a = PolyUnion::snap(c[i]);
            const Vec2 b = PolyUnion::snap(c[(i + 1) % c.size()]);
            if (longerThan(a - b, 1e-6))
                edges.push_back({a, b, boxOf(a, b)});
        }
    }
    return edges;
}

// Proper crossings of edge interiors enter the vertex table, snapped. Edges are swept
// in order of their left end so that only pairs whose boxes overlap are solved.
void addCrossings(const std::vector<Edge> &edges, VertexTable &table) {
    std::vector<std::size_t> order(edges.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
        return edges[l].box.minX < edges[r].box.minX;
    });
    for (std::size_t oi = 0; oi < order.size(); ++oi) {
        const Edge &e1 = edges[order[oi]];
        for (std::size_t oj = oi + 1; oj < order.size(); ++oj) {
            const Edge &e2 = edges[order[oj]];
            if (e2.box.minX > e1.box.maxX)
                break;
            if (e2.box.minY > e1.box.maxY || e2.box.maxY < e1.box.minY)
                continue;
            // Solve with the edge that comes first in input order as e1, as the parameters
            // are defined that way.
            const bool swap = order[oj] < order[oi];
            const Edge &f1 = swap ? e2 : e1;
            const Edge &f2 = swap ? e1 : e2;
            const Vec2 d1 = f1.b - f1.a;
            const Vec2 d2 = f2.b - f2.a;
            const double c = cross(d1, d2);
            if (std::abs(c) < 1e-12)
                continue;
            const Vec2 w = f2.a - f1.a;
            const double t = cross(w, d2) / c;
            const double u = cross(w, d1) / c;
            if (t > paramLow && t < paramHigh && u > paramLow && u < paramHigh)
                table.insert(PolyUnion::snap(f1.a + d1 * t));
        }
    }
}

// Every edge cut at the grid vertices lying on it (within 3/256).
std::vector<Piece> splitEdges(const std::vector<Edge> &edges, const std::vector<Vec2> &vertices) {
    // Vertices sorted by x (stable, so equal x keep table order) to find those near an edge.
    std::vector<std::size_t> byX(vertices.size());
    for (std::size_t i = 0; i < byX.size(); ++i)
        byX[i] = i;
    std::stable_sort(byX.begin(), byX.end(),
                     [&](std::size_t l, std::size_t r) { return vertices[l].x < vertices[r].x; });
    std::vector<Piece> pieces;
    std::vector<std::pair<double, Vec2>> cuts;
    std::vector<std::size_t> near;
    for (const Edge &e : edges) {
        const Vec2 d = e.b - e.a;
        const double len2 = d.lengthSquared();
        if (len2 < 1e-12)
            continue;
        const double margin = splitDistance;
        auto first = std::lower_bound(byX.begin(), byX.end(), e.box.minX - margin,
                                      [&](std::size_t i, double x) { return vertices[i].x < x; });
        near.clear();
        for (auto it = first; it != byX.end() && vertices[*it].x <= e.box.maxX + margin; ++it) {
            const Vec2 v = vertices[*it];
            if (v.y >= e.box.minY - margin && v.y <= e.box.maxY + margin)
                near.push_back(*it);
        }
        // Keep the vertex table's order among candidates, so ties in t resolve the same way
        // whatever the sweep found first.
        std::sort(near.begin(), near.end());
        cuts.clear();
        cuts.emplace_back(0.0, e.a);
        cuts.emplace_back(1.0, e.b);
        for (std::size_t i : near) {
            const Vec2 v = vertices[i];
            const double t = dot(v - e.a, d) / len2;
            if (t > paramLow && t < paramHigh && shorterThan(v - (e.a + d * t), splitDistance))
                cuts.emplace_back(t, v);
        }
        std::stable_sort(cuts.begin(), cuts.end(),
                         [](const auto &l, const auto &r) { return l.first < r.first; });
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            const Vec2 a = cuts[i].second;
            const Vec2 b = cuts[i + 1].second;
            if (longerThan(a - b, pieceMinimum))
                pieces.push_back({a, b, gridKey(a), gridKey(b)});
        }
    }
    return pieces;
}

// Unique pieces that separate covered from uncovered, turned so that the
// covered side is on their left.
std::vector<Piece> boundaryPieces(const std::vector<Piece> &pieces, const PolygonSet &input) {
    std::vector<std::pair<Key, Key>> undirected;
    undirected.reserve(pieces.size());
    for (const Piece &p : pieces)
        undirected.emplace_back(std::min(p.ka, p.kb), std::max(p.ka, p.kb));
    const WindingIndex covered(input);
    std::vector<Piece> out;
    for (std::size_t i : firstOfEachKey(undirected)) {
        const Piece &p = pieces[i];
        const Vec2 d = p.b - p.a;
        const double len = d.length();
        if (len < 1e-9)
            continue;
        const Vec2 m = (p.a + p.b) / 2;
        const Vec2 n = Vec2{-d.y, d.x} / len;
        double o = std::min(0.4 * len, probeOffset);
        bool left = covered.winding(m + n * o) != 0;
        bool right = covered.winding(m - n * o) != 0;
        if (left == right) {
            // The probes may have jumped over a wedge narrower than their offset next to a
            // crossing; look again closer in, still beyond what snapping moved the piece.
            o = std::min(0.4 * len, fineProbeOffset);
            left = covered.winding(m + n * o) != 0;
            right = covered.winding(m - n * o) != 0;
        }
        if (left == right)
            continue;
        out.push_back(left ? p : Piece{p.b, p.a, p.kb, p.ka});
    }
    return out;
}

// Walks the boundary pieces into closed contours, taking the sharpest turn at
// each vertex. Nothing when a walk cannot be closed.
std::optional<PolygonSet> trace(const std::vector<Piece> &pieces) {
    // (start key, piece index) sorted: the pieces starting at a vertex, in piece order.
    std::vector<std::pair<Key, std::size_t>> startsAt;
    startsAt.reserve(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        startsAt.emplace_back(pieces[i].ka, i);
    std::sort(startsAt.begin(), startsAt.end());
    std::vector<bool> traced(pieces.size(), false);
    PolygonSet result;
    for (std::size_t r = 0; r < pieces.size(); ++r) {
        if (traced[r])
            continue;
        const Vec2 s = pieces[r].a;
        const Key ks = pieces[r].ka;
        Polygon contour;
        std::size_t cur = r;
        while (true) {
            traced[cur] = true;
            contour.push_back(pieces[cur].a);
            const Vec2 e = pieces[cur].b;
            const Key ke = pieces[cur].kb;
            if (ke == ks)
                break;
            std::optional<std::size_t> next;
            const auto from = std::lower_bound(
                startsAt.begin(), startsAt.end(), ke,
                [](const std::pair<Key, std::size_t> &l, Key k) { return l.first < k; });
            const bool found = from != startsAt.end() && from->first == ke;
            if (found) {
                const Vec2 a = pieces[cur].a;
                const double back = std::atan2(-(e.y - a.y), -(e.x - a.x));
                double best = 0;
                for (auto it = from; it != startsAt.end() && it->first == ke; ++it) {
                    const std::size_t i = it->second;
                    if (traced[i])
                        continue;
                    const Vec2 d = pieces[i].b - pieces[i].a;
                    if (shorterThan(d, 1e-9))
                        continue;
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
            result.push_back(std::move(contour));
    }
    return result;
}

} // namespace

std::optional<PolyUnion::Key> PolyUnion::key(Vec2 p) {
    if (!inRange(p))
        return std::nullopt;
    return gridKey(p);
}

Vec2 PolyUnion::snap(Vec2 v) {
    return {std::round(v.x * grid) / grid, std::round(v.y * grid) / grid};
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
    const std::vector<Edge> edges = collectEdges(contours);
    if (edges.empty())
        return {};

    VertexTable table;
    for (const Edge &e : edges) {
        table.insert(e.a);
        table.insert(e.b);
    }
    addCrossings(edges, table);

    const std::vector<Piece> pieces = splitEdges(edges, table.points());
    if (pieces.size() == edges.size()) {
        PolygonSet untouched;
        for (const Polygon &c : contours) {
            if (c.size() > 2)
                untouched.push_back(c);
        }
        return untouched;
    }

    const std::vector<Piece> boundary = boundaryPieces(pieces, contours);
    if (boundary.empty())
        return {};
    return trace(boundary).value_or(PolygonSet{});
}

} // namespace pictavo
