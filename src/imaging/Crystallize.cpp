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
constexpr int piece = 16;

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

// The candidate nearest to one pixel (first in order on a tie), and whether the runner-up is
// farther by a margin that rounding cannot overturn between this pixel and another such one.
struct Nearest {
    int t;
    bool clear;
};

// Distances are computed as (fx − x)² + dyy, each with a rounding error below 4.02·2⁻⁵³ of its
// value. Between two pixels of one stretch (at most `piece` apart) the exact difference of two
// candidates' distances is affine in fx, so it is smallest at one of the two, and every distance
// in between is at most twice that at either end plus 2·piece². A margin above 2⁻⁴⁰·(d₁ + d₂ +
// 4·piece²) at both ends therefore keeps the same nearest candidate, strictly, at every pixel in
// between, however the distances there round.
bool clearMargin(double best, double second) {
    return second - best > 0x1p-40 * (best + second + 4.0 * piece * piece);
}

// The nearest of the n (≥ 2) candidates to the pixels at fx0 and fx1, side by side: every
// distance is computed as a single pixel's would be.
void nearestPair(double fx0, double fx1, const Candidate *candidates, int n, Nearest &n0,
                 Nearest &n1) {
#if defined(__SSE2__)
    const __m128d px = _mm_set_pd(fx1, fx0);
    __m128d best = _mm_set1_pd(std::numeric_limits<double>::infinity()), second = best;
    __m128d label = _mm_setzero_pd();
    for (int t = 0; t < n; ++t) {
        const Candidate &c = candidates[t];
        const __m128d dx = _mm_sub_pd(px, _mm_set1_pd(c.x));
        const __m128d d = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_set1_pd(c.dyy));
        const __m128d nearer = _mm_cmplt_pd(d, best);
        second = _mm_min_pd(second, _mm_max_pd(d, best));
        best = _mm_min_pd(d, best);
        label = _mm_or_pd(_mm_and_pd(nearer, _mm_set1_pd(double(t))), _mm_andnot_pd(nearer, label));
    }
    alignas(16) double b[2], s[2], l[2];
    _mm_store_pd(b, best);
    _mm_store_pd(s, second);
    _mm_store_pd(l, label);
#else
    const double px[2] = {fx0, fx1};
    double b[2], s[2], l[2];
    for (int q = 0; q < 2; ++q) {
        b[q] = s[q] = std::numeric_limits<double>::infinity();
        l[q] = 0;
        for (int t = 0; t < n; ++t) {
            const double dx = px[q] - candidates[t].x;
            const double d = dx * dx + candidates[t].dyy;
            if (d < b[q]) {
                s[q] = b[q];
                b[q] = d;
                l[q] = t;
            } else {
                s[q] = std::min(s[q], d);
            }
        }
    }
#endif
    n0 = {int(l[0]), clearMargin(b[0], s[0])};
    n1 = {int(l[1]), clearMargin(b[1], s[1])};
}

// Runs of one row, merged with the row's previous run where the cell goes on.
struct RowWriter {
    std::vector<imaging::CellRun> &runs;
    std::size_t first; // the row's first run

    void add(int end, std::uint32_t cell) {
        if (runs.size() > first && runs.back().cell == cell)
            runs.back().end = std::uint32_t(end);
        else
            runs.push_back({std::uint32_t(end), cell});
    }
};

// Labels pixels a … b of a stretch given the nearest candidates at both ends. A span whose ends
// have the same nearest candidate by a clear margin is that candidate's throughout (a Voronoi
// cell meets a row in one interval); any other span is cut where the two ends' candidates are
// equally near, or in the middle, and the two pixels at the cut are worked out.
void labelSpan(const double *fx, int a, int b, Nearest na, Nearest nb, const Candidate *candidates,
               int n, RowWriter &out) {
    for (;;) {
        const Candidate &ca = candidates[na.t], &cb = candidates[nb.t];
        if (a == b || (na.t == nb.t && na.clear && nb.clear)) {
            out.add(b + 1, ca.k);
            return;
        }
        if (b == a + 1) {
            out.add(a + 1, ca.k);
            out.add(b + 1, cb.k);
            return;
        }
        int p = a + (b - a) / 2;
        if (na.t != nb.t && ca.x != cb.x) {
            const double equal =
                (ca.x + cb.x) / 2 + (cb.dyy - ca.dyy) / (2 * (cb.x - ca.x)) - fx[a];
            if (equal >= 0 && equal < b - a) // not NaN
                p = a + int(equal);
            else if (equal >= b - a)
                p = b - 1;
            else if (equal < 0)
                p = a;
        }
        Nearest np, nq;
        nearestPair(fx[p], fx[p + 1], candidates, n, np, nq);
        labelSpan(fx, a, p, na, np, candidates, n, out);
        a = p + 1;
        na = nq;
    }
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
            std::vector<double> nearY, farY; // per seed of the group's rows of squares
            std::vector<std::size_t> start;  // per stretch, into kept; then the end
        };
        auto group = std::make_shared<Group>();
        return [&, group](int y, std::vector<imaging::CellRun> &runs) {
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
                // The vertical parts of the bounds are the same for every stretch of the group:
                // once per seed of the five rows of squares.
                g.nearY.resize(5 * nx);
                g.farY.resize(5 * nx);
                for (std::size_t k = 0; k < 5 * nx; ++k) {
                    const double py = seeds[std::size_t(sj - 2 - j0) * nx + k].y;
                    const double gy = std::max(std::max(ga - py, py - gb), 0.0);
                    const double ay = ga - py, by = gb - py;
                    g.nearY[k] = gy * gy;
                    g.farY[k] = std::max(ay * ay, by * by);
                }
                g.kept.resize(25 * stretchEnd.size());
                std::size_t kept = 0;
                int xa = 0;
                for (std::size_t t = 0; t < stretchEnd.size(); ++t) {
                    const int xb = stretchEnd[t];
                    const double fa = fxOf[std::size_t(xa)], fb = fxOf[std::size_t(xb)];
                    const std::size_t column = std::size_t(stretchSquare[t] - 2 - i0);
                    double lower[25], reach = std::numeric_limits<double>::infinity();
                    std::uint32_t index[25];
                    int n = 0;
                    for (std::size_t row = 0; row < 5; ++row) {
                        for (std::size_t k = row * nx + column; k < row * nx + column + 5;
                             ++k, ++n) {
                            const double px = seeds[std::size_t(sj - 2 - j0) * nx + k].x;
                            const double gx = std::max(std::max(fa - px, px - fb), 0.0);
                            const double ax = fa - px, bx = fb - px;
                            reach = std::min(reach, std::max(ax * ax, bx * bx) + g.farY[k]);
                            lower[n] = gx * gx + g.nearY[k];
                            index[n] = std::uint32_t(std::size_t(sj - 2 - j0) * nx + k);
                        }
                    }
                    g.start.push_back(kept);
                    for (int c = 0; c < n; ++c) {
                        g.kept[kept] = index[c];
                        kept += lower[c] <= reach ? 1 : 0;
                    }
                    xa = xb + 1;
                }
                g.kept.resize(kept);
                g.start.push_back(g.kept.size());
            }
            Candidate candidates[25];
            RowWriter out{runs, runs.size()};
            int xa = 0;
            for (std::size_t t = 0; t < stretchEnd.size(); ++t) {
                const int xb = stretchEnd[t];
                int n = 0;
                for (std::size_t c = g.start[t]; c < g.start[t + 1]; ++c) {
                    const Seed &p = seeds[g.kept[c]];
                    const double dy = fy - p.y;
                    candidates[n++] = {p.x, dy * dy, g.kept[c]};
                }
                if (n == 1) {
                    out.add(xb + 1, candidates[0].k);
                } else {
                    Nearest na, nb;
                    nearestPair(fxOf[std::size_t(xa)], fxOf[std::size_t(xb)], candidates, n, na,
                                nb);
                    labelSpan(fxOf.data(), xa, xb, na, nb, candidates, n, out);
                }
                xa = xb + 1;
            }
        };
    };
    return imaging::averageCells(in, nx * ny, makeLabeller);
}

} // namespace pictavo
