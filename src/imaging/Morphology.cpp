#include "imaging/Morphology.h"

#include "imaging/ByteRuns.h"
#include "imaging/ParallelBands.h"
#include "imaging/PixelMat.h"

#include <cstring>
#include <limits>
#include <vector>

namespace pictavo {

namespace {

// One row of the image widened by R pixels on both sides (clear or repeated beyond the edge),
// filtered horizontally over a run of half-width `width`. Widening the run by one is a filter
// over the two neighbours (and the pixel itself on the first step): the outermost `width` pixels on
// either side lose their meaning, but the centre never reads them while width ≤ R.
struct RunRow {
    int row = std::numeric_limits<int>::min();
    int width = 0;
    std::vector<uchar> bytes;
};

struct DiscGeometry {
    int W, H, R, channels;
    EdgeMode edge;
    std::vector<int> halfWidth; // of the disc's row at vertical offset 0 … R
};

void loadRow(const QImage &in, const DiscGeometry &g, int y, RunRow &run) {
    const std::size_t ch = std::size_t(g.channels), R = std::size_t(g.R), W = std::size_t(g.W);
    run.row = y;
    run.width = 0;
    run.bytes.resize((W + 2 * R) * ch);
    uchar *b = run.bytes.data();
    if (g.edge == EdgeMode::transparent && (y < 0 || y >= g.H)) {
        std::fill(run.bytes.begin(), run.bytes.end(), uchar(0));
        return;
    }
    const uchar *s = in.constScanLine(std::clamp(y, 0, g.H - 1));
    std::memcpy(b + R * ch, s, W * ch);
    for (std::size_t x = 0; x < R; ++x) {
        if (g.edge == EdgeMode::transparent) {
            std::memset(b + x * ch, 0, ch);
            std::memset(b + (R + W + x) * ch, 0, ch);
        } else {
            std::memcpy(b + x * ch, s, ch);
            std::memcpy(b + (R + W + x) * ch, s + (W - 1) * ch, ch);
        }
    }
}

template <bool Max>
void widen(const DiscGeometry &g, RunRow &run, int width, std::vector<uchar> &scratch) {
    const std::size_t ch = std::size_t(g.channels);
    const std::size_t padded = std::size_t(g.W + 2 * g.R);
    scratch.resize(run.bytes.size());
    while (run.width < width) {
        const std::size_t lo = std::size_t(run.width) + 1, hi = padded - lo; // new valid range
        uchar *d = scratch.data() + lo * ch;
        imaging::combineBytes<Max>(d, run.bytes.data() + (lo - 1) * ch,
                                   run.bytes.data() + (lo + 1) * ch, (hi - lo) * ch);
        if (run.width == 0) // the two neighbours' runs meet only from half-width 1 on
            imaging::combineBytes<Max>(d, d, run.bytes.data() + lo * ch, (hi - lo) * ch);
        run.bytes.swap(scratch);
        ++run.width;
    }
}

// One half of the disc for the output rows first … end − 1: the rows at vertical offsets
// 0 … R below (Down) or above each output row. Going down the image for the lower half, a row
// of the input is needed at ever smaller offsets, so with ever wider runs: each row is loaded
// once and widened step by step, never narrowed. The upper half goes up the image for the same
// reason. A ring of R + 1 rows holds the rows in use.
template <bool Max, bool Down>
void halfDisc(const QImage &in, QImage &out, const DiscGeometry &g, int first, int end,
              bool intoOutput) {
    std::vector<RunRow> ring(std::size_t(g.R) + 1);
    std::vector<uchar> scratch;
    const std::size_t ch = std::size_t(g.channels), bytes = std::size_t(g.W) * ch;
    const std::size_t centre = std::size_t(g.R) * ch;
    for (int step = 0; step < end - first; ++step) {
        const int y = Down ? first + step : end - 1 - step;
        uchar *d = out.scanLine(y);
        bool started = intoOutput;
        // The output row's own input row belongs to both halves; the second half skips it.
        for (int dy = g.R; dy >= (intoOutput ? 1 : 0); --dy) {
            const int source = Down ? y + dy : y - dy;
            RunRow &run = ring[std::size_t(((source % (g.R + 1)) + (g.R + 1)) % (g.R + 1))];
            if (run.row != source)
                loadRow(in, g, source, run);
            widen<Max>(g, run, g.halfWidth[std::size_t(dy)], scratch);
            const uchar *s = run.bytes.data() + centre;
            if (started) {
                imaging::combineBytes<Max>(d, d, s, bytes);
            } else {
                std::memcpy(d, s, bytes);
                started = true;
            }
        }
    }
}

template <bool Max> QImage discFilter(const QImage &image, double radius, EdgeMode edge) {
    const QImage in = imaging::workingImage(image);
    if (in.isNull())
        return {};
    // A disc wider than the image's diagonal reaches every pixel (and the border) from
    // everywhere, so larger radii give the same result: no need to pay for them.
    const double diagonal = std::hypot(double(in.width()), double(in.height())) + 1.0;
    const double r =
        std::clamp(imaging::finiteOr(radius, 0.0), 0.0, std::min(Morphology::maxRadius, diagonal));
    const int r2 = int(std::floor(r * r));
    if (r2 == 0)
        return in;
    QImage out = imaging::blankLike(in);
    if (out.isNull())
        return {};
    DiscGeometry g{in.width(),
                   in.height(),
                   int(std::floor(std::sqrt(double(r2)) + 1e-9)),
                   in.format() == QImage::Format_Grayscale8 ? 1 : 4,
                   edge,
                   {}};
    for (int dy = 0; dy <= g.R; ++dy)
        g.halfWidth.push_back(int(std::floor(std::sqrt(double(r2 - dy * dy)) + 1e-9)));
    imaging::forEachBand(g.H, std::max(8, 2 * g.R), [&](int first, int end) {
        halfDisc<Max, true>(in, out, g, first, end, false);
        halfDisc<Max, false>(in, out, g, first, end, true);
    });
    return out;
}

} // namespace

QImage Morphology::maximum(const QImage &image, double radius, EdgeMode edge) {
    return discFilter<true>(image, radius, edge);
}

QImage Morphology::minimum(const QImage &image, double radius, EdgeMode edge) {
    return discFilter<false>(image, radius, edge);
}

} // namespace pictavo
