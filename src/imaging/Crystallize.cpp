#include "imaging/Crystallize.h"

#include "imaging/CellAverage.h"

#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictavo {

namespace {

// Pieces of at most `piece` pixels across and down: small enough that few seeds survive the
// bounds, large enough that the bounds are paid for by many pixels.
constexpr int piece = 8;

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

// A seed that may be nearest to some pixel of a stretch of one row: its horizontal position and
// its squared vertical distance to the row (both relative to the centre), and its cell.
struct Candidate {
    double x, dyy;
    std::uint32_t k;
};

// Labels pixels xa … xb (at most `piece` of them) of a row (centres fx[x]) with their nearest
// candidate, the first in the given order on a tie. The candidates are taken one by one for all
// pixels at once, so the pixels' comparisons are independent (and, with SSE2, two at a time);
// every distance is computed as (fx − x)² + dyy, as a single pixel's would be.
void labelPixels(const double *fx, int xa, int xb, const Candidate *candidates, int n,
                 std::uint32_t *cells) {
    if (n == 1) {
        std::fill(cells + xa, cells + xb + 1, candidates[0].k);
        return;
    }
    const int count = xb - xa + 1;
    alignas(16) double px[piece], best[piece], label[piece];
    for (int q = 0; q < piece; ++q) {
        px[q] = fx[xa + std::min(q, count - 1)];
        best[q] = std::numeric_limits<double>::infinity();
        label[q] = 0;
    }
    for (int t = 0; t < n; ++t) {
        const Candidate &c = candidates[t];
#if defined(__SSE2__)
        const __m128d cxv = _mm_set1_pd(c.x), dyy = _mm_set1_pd(c.dyy);
        const __m128d k = _mm_set1_pd(double(c.k));
        for (int q = 0; q < piece; q += 2) {
            const __m128d dx = _mm_sub_pd(_mm_load_pd(px + q), cxv);
            const __m128d d = _mm_add_pd(_mm_mul_pd(dx, dx), dyy);
            const __m128d b = _mm_load_pd(best + q);
            const __m128d nearer = _mm_cmplt_pd(d, b);
            _mm_store_pd(best + q, _mm_or_pd(_mm_and_pd(nearer, d), _mm_andnot_pd(nearer, b)));
            const __m128d l = _mm_load_pd(label + q);
            _mm_store_pd(label + q, _mm_or_pd(_mm_and_pd(nearer, k), _mm_andnot_pd(nearer, l)));
        }
#else
        for (int q = 0; q < piece; ++q) {
            const double dx = px[q] - c.x;
            const double d = dx * dx + c.dyy;
            if (d < best[q]) {
                best[q] = d;
                label[q] = double(c.k);
            }
        }
#endif
    }
    for (int q = 0; q < count; ++q)
        cells[xa + q] = std::uint32_t(label[q]);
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

    const int width = in.width(), height = in.height();
    // Pixels whose centres lie in one grid square share their 25 candidate seeds: the squares
    // cut every row into stretches of columns, and the rows into groups.
    std::vector<double> fxOf(static_cast<std::size_t>(width));
    std::vector<int> stretchEnd; // last column of each stretch
    std::vector<long long> stretchSquare;
    for (int x = 0; x < width; ++x) {
        fxOf[std::size_t(x)] = x + 0.5 - cx;
        const long long si = square(fxOf[std::size_t(x)]);
        if (stretchSquare.empty() || stretchSquare.back() != si ||
            x - (stretchEnd.size() > 1 ? stretchEnd[stretchEnd.size() - 2] + 1 : 0) >= piece) {
            stretchSquare.push_back(si);
            stretchEnd.push_back(x);
        }
        stretchEnd.back() = x;
    }
    auto fyOf = [&](int y) { return y + 0.5 - cy; };

    auto makeLabeller = [&]() -> imaging::RowRuns {
        // The seeds that can be nearest anywhere in a grid square, per stretch of the current
        // group of rows, in the order of comparison (rows of squares, then columns). A seed whose
        // distance to the square's nearest pixel exceeds another seed's distance to its farthest
        // pixel is left out. The bounds are rounded the way the pixels' own distances are (rounding
        // is monotonic), so this is exact: a seed left out is farther than some other seed from
        // every pixel of the piece.
        struct Group {
            int firstRow = 0, lastRow = -1;
            std::vector<std::uint32_t> kept; // seed indices
            std::vector<std::size_t> start;  // per stretch, into kept; then the end
        };
        auto group = std::make_shared<Group>();
        return [&, group, cells = std::vector<std::uint32_t>(std::size_t(width))](
                   int y, std::vector<imaging::CellRun> &runs) mutable {
            Group &g = *group;
            const double fy = fyOf(y);
            const long long sj = square(fy);
            if (y < g.firstRow || y > g.lastRow) {
                int ya = y, yb = y;
                while (ya > 0 && square(fyOf(ya - 1)) == sj)
                    --ya;
                while (yb + 1 < height && square(fyOf(yb + 1)) == sj)
                    ++yb;
                ya += (y - ya) / piece * piece;
                yb = std::min(yb, ya + piece - 1);
                g.firstRow = ya;
                g.lastRow = yb;
                const double ga = fyOf(ya), gb = fyOf(yb);
                g.kept.clear();
                g.start.clear();
                int xa = 0;
                for (std::size_t t = 0; t < stretchEnd.size(); ++t) {
                    const int xb = stretchEnd[t];
                    const double fa = fxOf[std::size_t(xa)], fb = fxOf[std::size_t(xb)];
                    const long long si = stretchSquare[t];
                    double lower[25], reach = std::numeric_limits<double>::infinity();
                    std::uint32_t index[25];
                    int n = 0;
                    for (long long j = sj - 2; j <= sj + 2; ++j) {
                        for (long long i = si - 2; i <= si + 2; ++i, ++n) {
                            const std::size_t k = std::size_t(j - j0) * nx + std::size_t(i - i0);
                            const Seed &p = seeds[k];
                            const double gx = p.x < fa ? fa - p.x : p.x > fb ? p.x - fb : 0.0;
                            const double gy = p.y < ga ? ga - p.y : p.y > gb ? p.y - gb : 0.0;
                            const double ax = fa - p.x, bx = fb - p.x;
                            const double ay = ga - p.y, by = gb - p.y;
                            reach = std::min(reach, std::max(ax * ax, bx * bx) +
                                                        std::max(ay * ay, by * by));
                            lower[n] = gx * gx + gy * gy;
                            index[n] = std::uint32_t(k);
                        }
                    }
                    g.start.push_back(g.kept.size());
                    for (int c = 0; c < n; ++c)
                        if (lower[c] <= reach)
                            g.kept.push_back(index[c]);
                    xa = xb + 1;
                }
                g.start.push_back(g.kept.size());
            }
            Candidate candidates[25];
            int xa = 0;
            for (std::size_t t = 0; t < stretchEnd.size(); ++t) {
                int n = 0;
                for (std::size_t c = g.start[t]; c < g.start[t + 1]; ++c) {
                    const Seed &p = seeds[g.kept[c]];
                    const double dy = fy - p.y;
                    candidates[n++] = {p.x, dy * dy, g.kept[c]};
                }
                labelPixels(fxOf.data(), xa, stretchEnd[t], candidates, n, cells.data());
                xa = stretchEnd[t] + 1;
            }
            imaging::appendRow(runs, cells.data(), width);
        };
    };
    return imaging::averageCells(in, nx * ny, makeLabeller);
}

} // namespace pictavo
