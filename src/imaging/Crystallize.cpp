#include "imaging/Crystallize.h"

#include "imaging/CellAverage.h"

namespace pictavo {

namespace {

std::uint64_t splitmix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct Seed {
    double x, y;
};

Seed seedOf(long long i, long long j, double r) {
    const std::uint64_t h = splitmix64(std::uint64_t(i) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(j));
    const double u = double(h >> 32) / 4294967296.0;
    const double v = double(h & 0xFFFFFFFFull) / 4294967296.0;
    return {(double(i) + u) * r, (double(j) + v) * r};
}

} // namespace

QImage Crystallize::apply(const QImage &image, double radius, QPointF centre) {
    const QImage in = imaging::workingImage(image);
    if (in.isNull())
        return {};
    const double r = std::min(imaging::finiteOr(radius, 0.0), 1e7);
    if (r <= 1.0)
        return in;
    const double cx = std::clamp(imaging::finiteOr(centre.x(), 0.0), -1e9, 1e9);
    const double cy = std::clamp(imaging::finiteOr(centre.y(), 0.0), -1e9, 1e9);

    auto square = [r](double v) { return (long long)std::floor(v / r); };
    const long long i0 = square(0.0 - cx) - 2, i1 = square(in.width() - cx) + 2;
    const long long j0 = square(0.0 - cy) - 2, j1 = square(in.height() - cy) + 2;
    const std::size_t nx = std::size_t(i1 - i0 + 1), ny = std::size_t(j1 - j0 + 1);
    std::vector<Seed> seeds(nx * ny);
    for (long long j = j0; j <= j1; ++j)
        for (long long i = i0; i <= i1; ++i)
            seeds[std::size_t(j - j0) * nx + std::size_t(i - i0)] = seedOf(i, j, r);

    auto cellOf = [&](int x, int y) {
        const double fx = x + 0.5 - cx, fy = y + 0.5 - cy;
        const long long si = square(fx), sj = square(fy);
        std::size_t best = 0;
        double bestD = std::numeric_limits<double>::infinity();
        for (long long j = sj - 2; j <= sj + 2; ++j) {
            for (long long i = si - 2; i <= si + 2; ++i) {
                const std::size_t k = std::size_t(j - j0) * nx + std::size_t(i - i0);
                const double dx = fx - seeds[k].x, dy = fy - seeds[k].y;
                const double d = dx * dx + dy * dy;
                if (d < bestD) {
                    bestD = d;
                    best = k;
                }
            }
        }
        return best;
    };
    return imaging::averageCells(in, nx * ny, cellOf);
}

} // namespace pictavo
