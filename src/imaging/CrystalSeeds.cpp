#include "imaging/CrystalSeeds.h"

#include "imaging/CellAverage.h"

#include <algorithm>
#include <cmath>

namespace pictavo::imaging {

namespace {

using i64 = std::int64_t;

// Every coordinate (in units) stays below 2²⁹ in magnitude: squared distances and their sums
// then fit in 62 bits, and their products with coordinate differences in 128.
constexpr double coordinateLimit = 536870912.0; // 2²⁹

std::uint64_t splitmix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

std::optional<CrystalSeeds> CrystalSeeds::lay(int width, int height, double r, double cx,
                                              double cy) {
    CrystalSeeds s;
    // Seeds lie at most 3r + 1 beyond the image; the finest unit (up to 1/256) that keeps every
    // coordinate within the limit.
    const double extent = std::max(width, height) + 3 * r + 2;
    while (s.q_ > 1 && extent * std::ldexp(1.0, s.q_) >= coordinateLimit)
        --s.q_;
    if (extent * std::ldexp(1.0, s.q_) >= coordinateLimit)
        return std::nullopt;
    const double unit = std::ldexp(1.0, s.q_);
    s.r_ = r;
    s.cy_ = cy;

    auto square = [r](double v) { return (long long)std::floor(v / r); };
    const long long i0 = square(0.0 - cx) - 2, i1 = square(width - cx) + 2;
    s.j0_ = square(0.0 - cy) - 2;
    const long long j1 = square(height - cy) + 2;
    s.nx_ = std::size_t(i1 - i0 + 1);
    s.ny_ = std::size_t(j1 - s.j0_ + 1);
    if (s.count() > maxCells)
        return std::nullopt;
    // A square's diagonal, plus the rounding of both points to the unit.
    s.reach_ = i64(std::ceil(std::sqrt(2.0) * r * unit)) + 2;

    const i64 ox = std::llround(cx * unit), oy = std::llround(cy * unit);
    s.x_.resize(s.count());
    s.y_.resize(s.count());
    std::size_t k = 0;
    for (long long j = s.j0_; j <= j1; ++j)
        for (long long i = i0; i <= i1; ++i, ++k) {
            const std::uint64_t h =
                splitmix64(std::uint64_t(i) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(j));
            const double u = double(h >> 32) / 4294967296.0;
            const double v = double(h & 0xFFFFFFFFull) / 4294967296.0;
            s.x_[k] = std::int32_t(ox + std::llround((double(i) + u) * r * unit));
            s.y_[k] = std::int32_t(oy + std::llround((double(j) + v) * r * unit));
        }
    return s;
}

std::size_t CrystalSeeds::squareRowOf(int y) const {
    const long long j = (long long)std::floor((y + 0.5 - cy_) / r_);
    return std::size_t(std::clamp<long long>(j - j0_, 0, (long long)ny_ - 1));
}

// The cell lies on the seed's side of its bisector with any other seed t: 2a·p ≤ |a|² with
// a = t − s and p relative to s. Two such half-planes, a to the left and b to the right with
// a.x·b.y − a.y·b.x > 0, meet in a wedge that opens downward, whose top is where their edges
// cross; the highest of those tops over the neighbours above bounds the cell. The cross product
// is exact and the rest rounds by a few parts in 2⁵³: the margin is far beyond that.
std::int64_t CrystalSeeds::topBound(std::size_t k) const {
    const std::size_t column = k % nx_, row = k / nx_;
    // The neighbours above and beside, relative to the seed, split by side.
    struct Offset {
        i64 x, y, squared;
    };
    Offset left[3], right[3];
    int nl = 0, nr = 0;
    auto take = [&](std::size_t t) {
        const i64 x = i64(x_[t]) - x_[k], y = i64(y_[t]) - y_[k];
        if (x < 0)
            left[nl++] = {x, y, x * x + y * y};
        else if (x > 0)
            right[nr++] = {x, y, x * x + y * y};
    };
    if (row > 0)
        for (std::size_t c = column > 0 ? column - 1 : 0; c <= std::min(column + 1, nx_ - 1); ++c)
            take(k - nx_ + c - column);
    if (column > 0)
        take(k - 1);
    if (column + 1 < nx_)
        take(k + 1);
    double best = -double(reach_);
    for (int p = 0; p < nl; ++p)
        for (int q = 0; q < nr; ++q) {
            const Offset &a = left[p], &b = right[q];
            const i64 det = a.x * b.y - a.y * b.x;
            if (det <= 0)
                continue;
            // Both products are negative, so their sum loses nothing to cancellation.
            const double num = double(a.x) * double(b.squared) - double(b.x) * double(a.squared);
            best = std::max(best, num / (2 * double(det)));
        }
    const double margin = 1e-6 * (std::abs(best) + double(reach_)) + 2;
    return y_[k] + i64(std::floor(best - margin));
}

} // namespace pictavo::imaging
