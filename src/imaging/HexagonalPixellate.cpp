#include "imaging/HexagonalPixellate.h"

#include "imaging/CellAverage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictavo {

QImage HexagonalPixellate::apply(const QImage &image, double scale, QPointF centre) {
    const QImage in = imaging::workingImage(image);
    if (in.isNull())
        return {};
    const double s = std::min(imaging::finiteOr(scale, 0.0), 1e7);
    if (s <= 1.0)
        return in;
    const double h = s * std::sqrt(3.0) / 2.0;
    // The lattice repeats every s across and every two rows down; reduce the centre into one
    // period so that far-away centres cannot overflow the indices.
    const double px = 2.0 * h;
    const double cx0 = imaging::finiteOr(centre.x(), 0.0), cy0 = imaging::finiteOr(centre.y(), 0.0);
    const double cx = cx0 - s * std::floor(cx0 / s);
    const double cy = cy0 - px * std::floor(cy0 / px);

    const long jMin = long(std::floor((0.0 - cy) / h)) - 1;
    const long jMax = long(std::floor((in.height() - cy) / h)) + 2;
    const long iMin = long(std::floor((0.0 - cx) / s)) - 2;
    const long iMax = long(std::floor((in.width() - cx) / s)) + 2;
    const std::size_t nx = std::size_t(iMax - iMin + 1);
    const std::size_t ny = std::size_t(jMax - jMin + 1);

    // Across a row only the column part of each distance changes, and it depends on the column
    // and the row's parity alone: for both parities, every column's nearest lattice column and
    // the squared horizontal distances to it and its two neighbours.
    struct Column {
        long i;
        double dxx[3]; // ii = i − 1, i, i + 1
    };
    // The same for the common case, laid out for a branch-free pass over a row: the middle
    // distance and column (as a cell offset), and the columns where a neighbour is not clearly
    // farther than the middle one (pixels about halfway between two lattice columns).
    struct Parity {
        std::vector<Column> columns;
        std::vector<double> middle;
        std::vector<std::uint32_t> offset; // i − iMin
        std::vector<int> unclear;
    };
    const int width = in.width();
    Parity parities[2];
    for (int parity = 0; parity < 2; ++parity) {
        const double shift = parity ? 0.5 : 0.0;
        Parity &p = parities[parity];
        p.columns.resize(std::size_t(width));
        p.middle.resize(std::size_t(width));
        p.offset.resize(std::size_t(width));
        for (int x = 0; x < width; ++x) {
            const double fx = x + 0.5 - cx;
            Column &c = p.columns[std::size_t(x)];
            c.i = long(std::floor(fx / s - shift + 0.5));
            for (int k = 0; k < 3; ++k) {
                const double dx = fx - (c.i - 1 + k + shift) * s;
                c.dxx[k] = dx * dx;
            }
            p.middle[std::size_t(x)] = c.dxx[1];
            p.offset[std::size_t(x)] = std::uint32_t(c.i - iMin);
            auto farther = [&](int k) {
                return c.dxx[k] - c.dxx[1] > 1e-8 + 1e-12 * (c.dxx[k] + 4 * h * h);
            };
            if (!farther(0) || !farther(2))
                p.unclear.push_back(x);
        }
    }
    // A pixel's centre lies between lattice rows j0 and j0 + 1; its nearest centre is one of
    // three in each, compared in the order j0, j0 + 1 and left to right, a later one winning
    // only when nearer by more than the tolerance. When both rows' neighbours are clearly
    // farther than their middles, that comes down to the two middles (row j0's is taken first,
    // and the neighbours never win nor pass on a win), so every pixel is first decided that way
    // and the few others are then compared in full.
    const imaging::RowRuns rowRuns = [&, cells = std::vector<std::uint32_t>()](
                                         int y, std::vector<imaging::CellRun> &runs) mutable {
        const double fy = y + 0.5 - cy;
        const long j0 = long(std::floor(fy / h));
        const Parity *row[2];
        double dyy[2];
        std::uint32_t base[2];
        for (int t = 0; t < 2; ++t) {
            const long j = j0 + t;
            row[t] = &parities[(j & 1) ? 1 : 0];
            const double dy = fy - j * h;
            dyy[t] = dy * dy;
            base[t] = std::uint32_t(std::size_t(j - jMin) * nx);
        }
        cells.resize(std::size_t(width));
        const double *m0 = row[0]->middle.data(), *m1 = row[1]->middle.data();
        const std::uint32_t *o0 = row[0]->offset.data(), *o1 = row[1]->offset.data();
        std::uint32_t *out = cells.data();
        int x = 0;
#if defined(__SSE2__)
        const __m128d dyy0 = _mm_set1_pd(dyy[0]), dyy1 = _mm_set1_pd(dyy[1]);
        const __m128d tolerance = _mm_set1_pd(1e-9);
        const __m128i base0 = _mm_set1_epi32(int(base[0])), base1 = _mm_set1_epi32(int(base[1]));
        for (; x + 2 <= width; x += 2) {
            const __m128d d0 = _mm_sub_pd(_mm_add_pd(_mm_loadu_pd(m0 + x), dyy0), tolerance);
            const __m128d d1 = _mm_add_pd(_mm_loadu_pd(m1 + x), dyy1);
            const __m128i second =
                _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(d1, d0)), _MM_SHUFFLE(2, 0, 2, 0));
            const __m128i c0 =
                _mm_add_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(o0 + x)), base0);
            const __m128i c1 =
                _mm_add_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(o1 + x)), base1);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + x),
                             _mm_or_si128(_mm_and_si128(second, c1), _mm_andnot_si128(second, c0)));
        }
#endif
        for (; x < width; ++x) {
            const bool second = m1[x] + dyy[1] < m0[x] + dyy[0] - 1e-9;
            out[x] = second ? base[1] + o1[x] : base[0] + o0[x];
        }
        for (int t = 0; t < 2; ++t) {
            for (int x : row[t]->unclear) {
                long bestI = 0, bestJ = 0;
                double best = std::numeric_limits<double>::infinity();
                for (int u = 0; u < 2; ++u) {
                    const Column &c = row[u]->columns[std::size_t(x)];
                    for (int k = 0; k < 3; ++k) {
                        const double d = c.dxx[k] + dyy[u];
                        if (d < best - 1e-9) {
                            best = d;
                            bestI = c.i - 1 + k;
                            bestJ = j0 + u;
                        }
                    }
                }
                cells[std::size_t(x)] =
                    std::uint32_t(std::size_t(bestJ - jMin) * nx + std::size_t(bestI - iMin));
            }
        }
        imaging::appendRow(runs, cells.data(), width);
    };
    return imaging::averageCells(in, nx * ny, [&] { return rowRuns; });
}

} // namespace pictavo
