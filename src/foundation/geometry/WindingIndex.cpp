#include "foundation/geometry/WindingIndex.h"

#include <algorithm>

namespace pictavo {

// Why skipping is exact:
// - An edge counts only for lo <= py < hi (lo, hi its lowest and highest y). rowOf is monotone
//   (a subtraction, a positive scale and a clamp, all monotone under rounding), so such a py
//   falls in a row from rowOf(lo) to rowOf(hi), and the edge is listed in every one of those.
// - For px > max(x0, x1) the rounded side value is never of the sign that counts: rounding is
//   monotone, so px - x0 >= x1 - x0 and |py - y0| <= |y1 - y0| survive it, and with them the
//   products keep the order that makes the side <= 0 for an upward edge and >= 0 for a
//   downward one (in each case of the sign of x1 - x0).
WindingIndex::WindingIndex(const PolygonSet &contours) {
    std::vector<Edge> all;
    double minY = 0, maxY = 0, spanSum = 0;
    for (const Polygon &c : contours) {
        if (c.size() < 3)
            continue;
        Vec2 p0 = c.back();
        for (const Vec2 &p1 : c) {
            if (p0.y != p1.y) { // horizontal edges never count
                const double lo = std::min(p0.y, p1.y), hi = std::max(p0.y, p1.y);
                minY = all.empty() ? lo : std::min(minY, lo);
                maxY = all.empty() ? hi : std::max(maxY, hi);
                spanSum += hi - lo;
                all.push_back({std::max(p0.x, p1.x), p0, p1});
            }
            p0 = p1;
        }
    }
    if (all.empty())
        return;

    // One row per edge, fewer when tall edges would be listed in too many rows: an edge appears
    // in about span * rowScale + 1 rows, kept at a few times the edge count in total.
    const double n = static_cast<double>(all.size());
    const double range = maxY - minY;
    double rows = n;
    if (spanSum * rows > 3 * n * range)
        rows = 3 * n * range / spanSum;
    rows_ = std::max<std::size_t>(1, static_cast<std::size_t>(rows));
    minY_ = minY;
    rowScale_ = static_cast<double>(rows_) / range;

    std::vector<std::size_t> count(rows_ + 1, 0);
    for (const Edge &e : all) {
        const double lo = std::min(e.p0.y, e.p1.y), hi = std::max(e.p0.y, e.p1.y);
        for (std::size_t r = rowOf(lo), last = rowOf(hi); r <= last; ++r)
            ++count[r + 1];
    }
    for (std::size_t r = 0; r < rows_; ++r)
        count[r + 1] += count[r];
    rowStart_ = count;
    edges_.resize(count[rows_]);
    for (const Edge &e : all) {
        const double lo = std::min(e.p0.y, e.p1.y), hi = std::max(e.p0.y, e.p1.y);
        for (std::size_t r = rowOf(lo), last = rowOf(hi); r <= last; ++r)
            edges_[count[r]++] = e;
    }
    for (std::size_t r = 0; r < rows_; ++r)
        std::sort(edges_.begin() + static_cast<std::ptrdiff_t>(rowStart_[r]),
                  edges_.begin() + static_cast<std::ptrdiff_t>(rowStart_[r + 1]),
                  [](const Edge &l, const Edge &r) { return l.maxX < r.maxX; });
}

std::size_t WindingIndex::rowOf(double y) const {
    const double v = (y - minY_) * rowScale_;
    if (!(v > 0))
        return 0;
    if (v >= static_cast<double>(rows_))
        return rows_ - 1;
    return static_cast<std::size_t>(v);
}

int WindingIndex::winding(Vec2 p) const {
    if (rows_ == 0)
        return 0;
    const std::size_t row = rowOf(p.y);
    const auto end = edges_.begin() + static_cast<std::ptrdiff_t>(rowStart_[row + 1]);
    auto it = std::lower_bound(edges_.begin() + static_cast<std::ptrdiff_t>(rowStart_[row]), end,
                               p.x, [](const Edge &e, double x) { return e.maxX < x; });
    int w = 0;
    for (; it != end; ++it) {
        const Vec2 p0 = it->p0, p1 = it->p1;
        // The test of Geo::winding, term for term.
        const double side = (p.y - p0.y) * (p1.x - p0.x) - (p.x - p0.x) * (p1.y - p0.y);
        // The same conditions, evaluated without branches (the signs are unpredictable).
        const bool up = p0.y <= p.y;
        w += static_cast<int>(up & (p1.y > p.y) & (side > 0)) -
             static_cast<int>(!up & (p1.y <= p.y) & (side < 0));
    }
    return w;
}

} // namespace pictavo
