#include "imaging/CellAverage.h"

#include "imaging/ParallelBands.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictavo::imaging {

namespace {

// Adds the channel sums of n four-channel pixels at p to sum[0 … 3].
void addPixels4(const uchar *p, std::uint32_t n, std::uint64_t *sum) {
    std::uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (n - i >= 4) {
        // 16-bit lanes take 128 steps of two pixels' bytes (2 × 128 × 255 < 65536) before they
        // are widened.
        const std::uint32_t steps = std::min<std::uint32_t>((n - i) / 4, 128);
        __m128i acc = zero;
        for (std::uint32_t k = 0; k < steps; ++k, i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4 * i));
            acc = _mm_add_epi16(
                acc, _mm_add_epi16(_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)));
        }
        const __m128i wide =
            _mm_add_epi32(_mm_unpacklo_epi16(acc, zero), _mm_unpackhi_epi16(acc, zero));
        alignas(16) std::uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes), wide);
        for (int c = 0; c < 4; ++c)
            sum[c] += lanes[c];
    }
#endif
    std::uint32_t s[4] = {0, 0, 0, 0};
    for (; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            s[c] += p[4 * i + c];
    for (int c = 0; c < 4; ++c)
        sum[c] += s[c];
}

// Runs of at most `window` pixels that have that many pixels of the row from their start are
// summed and filled in one fixed pass, with no loop whose length depends on the run: cells of
// random widths otherwise cost a mispredicted branch or two per run, more than the pixels do.
// The window is 16, 24 or 32 pixels: the least that holds all but a few in a hundred of the
// band's first row's runs (square cells of up to 16 take 16, crystals of 16 mostly 24). It is the
// same for every run of a band, so the passes' length is never guessed wrong; the few longer runs
// take the loops.
constexpr std::uint32_t maxWindow = 32;

bool isShortRun(std::uint32_t n, std::uint32_t rest, std::uint32_t window) {
    return n <= window && rest >= window;
}

std::uint32_t windowFor(const std::vector<CellRun> &row) {
    std::size_t within16 = 0, within24 = 0;
    std::uint32_t x = 0;
    for (const CellRun &r : row) {
        within16 += r.end - x <= 16 ? 1 : 0;
        within24 += r.end - x <= 24 ? 1 : 0;
        x = r.end;
    }
    const std::size_t enough = row.size() - row.size() / 32; // all but about 3%
    return within16 >= enough ? 16 : within24 >= enough ? 24 : maxWindow;
}

// Adds the channel sums of the first n (≤ window ≤ maxWindow) four-channel pixels at p to
// sum[0 … 3]; reads all `window` pixels.
void addShortRun4(const uchar *p, std::uint32_t n, std::uint32_t window, std::uint64_t *sum) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), count = _mm_set1_epi32(int(n));
    __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i four = _mm_set1_epi32(4);
    // 16-bit lanes take two bytes per group of four pixels: 2 × maxWindow / 4 × 255 < 65536.
    __m128i acc = zero;
    for (std::uint32_t g = 0; g < window / 4; ++g) {
        const __m128i v =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * g)),
                          _mm_cmpgt_epi32(count, index));
        acc = _mm_add_epi16(acc,
                            _mm_add_epi16(_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)));
        index = _mm_add_epi32(index, four);
    }
    // Lanes 0 … 3 and 4 … 7 hold the channels of alternate pixels.
    const __m128i channels =
        _mm_add_epi32(_mm_unpacklo_epi16(acc, zero), _mm_unpackhi_epi16(acc, zero));
    __m128i *s = reinterpret_cast<__m128i *>(sum);
    _mm_storeu_si128(s, _mm_add_epi64(_mm_loadu_si128(s), _mm_unpacklo_epi32(channels, zero)));
    _mm_storeu_si128(s + 1,
                     _mm_add_epi64(_mm_loadu_si128(s + 1), _mm_unpackhi_epi32(channels, zero)));
#else
    (void)window;
    addPixels4(p, n, sum);
#endif
}

// Fills a run of n (≤ window) pixels at d: writes `window` copies of the pixel, those past the
// run being written again by the runs that follow.
void fillShortRun4(std::uint32_t *d, std::uint32_t n, std::uint32_t window, std::uint32_t pixel) {
#if defined(__SSE2__)
    (void)n;
    const __m128i v = _mm_set1_epi32(int(pixel));
    for (std::uint32_t g = 0; g < window / 4; ++g)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 4 * g), v);
#else
    (void)window;
    std::fill_n(d, n, pixel);
#endif
}

// Adds the n one-channel pixels at p to *sum.
void addPixels1(const uchar *p, std::uint32_t n, std::uint64_t *sum) {
    std::uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    for (; n - i >= 16; i += 16)
        acc = _mm_add_epi64(
            acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), zero));
    alignas(16) std::uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), acc);
    *sum += lanes[0] + lanes[1];
#endif
    std::uint64_t s = 0;
    for (; i < n; ++i)
        s += p[i];
    *sum += s;
}

// The runs of one band of rows and the sums of the cells they touch.
struct Band {
    std::vector<CellRun> runs;
    std::vector<std::size_t> rowStart; // first run of each row, then the end of the last row
    std::uint32_t lo = std::numeric_limits<std::uint32_t>::max(), hi = 0;
    std::uint32_t window = maxWindow; // of the short runs' passes
    std::vector<std::uint64_t> sums;  // channels per cell lo … hi
    std::vector<std::uint32_t> counts;

    bool holds(std::size_t cell) const { return !counts.empty() && cell >= lo && cell <= hi; }
};

} // namespace

void appendRow(std::vector<CellRun> &runs, const std::uint32_t *cells, int width) {
    if (width <= 0)
        return;
    int x = 1;
#if defined(__SSE2__)
    // Four neighbours at a time; most groups hold no change of cell.
    for (; x + 4 <= width; x += 4) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cells + x));
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cells + x - 1));
        unsigned changes =
            unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(here, left)))) ^ 0xFu;
        while (changes != 0) {
            const int end = x + __builtin_ctz(changes);
            runs.push_back({std::uint32_t(end), cells[end - 1]});
            changes &= changes - 1;
        }
    }
#endif
    for (; x < width; ++x)
        if (cells[x] != cells[x - 1])
            runs.push_back({std::uint32_t(x), cells[x - 1]});
    runs.push_back({std::uint32_t(width), cells[width - 1]});
}

QImage averageCells(const QImage &in, std::size_t cellCount, const BandLabeller &labeller) {
    QImage out = blankLike(in);
    if (out.isNull() || cellCount == 0 || cellCount > maxCells)
        return {};
    const int W = in.width(), H = in.height();
    const int channels = in.format() == QImage::Format_Grayscale8 ? 1 : 4;
    // Bands of at least about 64 K pixels, so that a thread is worth starting.
    const int minRows = std::max(1, (1 << 16) / std::max(W, 1));
    const int bands = bandCount(H, minRows);
    std::vector<Band> band(std::size_t(bands), Band{});
    auto bandOf = [&](int first) { // forEachBand's split, which starts band b at H·b / bands
        std::size_t b = 0;
        while (b + 1 < band.size() && std::int64_t(H) * std::int64_t(b + 1) / bands <= first)
            ++b;
        return b;
    };

    // Every row's runs once; the band's cell sums from them.
    forEachBand(H, minRows, [&](int first, int end) {
        Band &b = band[bandOf(first)];
        const RowRuns rowRuns = labeller();
        b.rowStart.reserve(std::size_t(end - first) + 1);
        for (int y = first; y < end; ++y) {
            b.rowStart.push_back(b.runs.size());
            rowRuns(y, b.runs);
            if (y == first) { // neighbouring rows have about as many runs, as long
                b.runs.reserve(b.runs.size() * std::size_t(end - first) * 5 / 4);
                b.window = windowFor(b.runs);
            }
        }
        b.rowStart.push_back(b.runs.size());
        for (const CellRun &r : b.runs) {
            b.lo = std::min(b.lo, r.cell);
            b.hi = std::max(b.hi, r.cell);
        }
        if (b.runs.empty())
            return;
        const std::size_t span = std::size_t(b.hi - b.lo) + 1;
        b.sums.assign(span * std::size_t(channels), 0);
        b.counts.assign(span, 0);
        for (int y = first; y < end; ++y) {
            const uchar *s = in.constScanLine(y);
            std::uint32_t x = 0;
            for (std::size_t k = b.rowStart[std::size_t(y - first)];
                 k < b.rowStart[std::size_t(y - first) + 1]; ++k) {
                const CellRun r = b.runs[k];
                Q_ASSERT(r.end > x && r.end <= std::uint32_t(W) && r.cell < cellCount);
                const std::size_t c = r.cell - b.lo;
                b.counts[c] += r.end - x;
                if (channels == 4 && isShortRun(r.end - x, std::uint32_t(W) - x, b.window))
                    addShortRun4(s + 4 * std::size_t(x), r.end - x, b.window, &b.sums[4 * c]);
                else if (channels == 4)
                    addPixels4(s + 4 * std::size_t(x), r.end - x, &b.sums[4 * c]);
                else
                    addPixels1(s + x, r.end - x, &b.sums[c]);
                x = r.end;
            }
            Q_ASSERT(x == std::uint32_t(W));
        }
    });

    // Every cell's mean once, as the pixel that fills it. A cell cut by a band's edge has sums in
    // both bands; integer sums make the total independent of the split.
    std::vector<std::uint32_t> mean(cellCount, 0);
    const int parts = bandCount(int(std::min<std::size_t>(cellCount, 1 << 30)), 4096);
    forEachBand(parts, 1, [&](int firstPart, int endPart) {
        const std::size_t c0 = cellCount * std::size_t(firstPart) / std::size_t(parts);
        const std::size_t c1 = cellCount * std::size_t(endPart) / std::size_t(parts);
        for (std::size_t c = c0; c < c1; ++c) {
            std::uint64_t n = 0, sum[4] = {0, 0, 0, 0};
            for (const Band &b : band) {
                if (!b.holds(c))
                    continue;
                const std::size_t i = c - b.lo;
                n += b.counts[i];
                for (int k = 0; k < channels; ++k)
                    sum[k] += b.sums[i * std::size_t(channels) + std::size_t(k)];
            }
            if (n == 0)
                continue;
            uchar px[4] = {0, 0, 0, 0};
            for (int k = 0; k < channels; ++k)
                px[k] = uchar((sum[k] + n / 2) / n);
            std::memcpy(&mean[c], px, sizeof px);
        }
    });

    // Every run filled with its cell's pixel.
    forEachBand(H, minRows, [&](int first, int end) {
        const Band &b = band[bandOf(first)];
        for (int y = first; y < end; ++y) {
            uchar *d = out.scanLine(y);
            std::uint32_t x = 0;
            for (std::size_t k = b.rowStart[std::size_t(y - first)];
                 k < b.rowStart[std::size_t(y - first) + 1]; ++k) {
                const CellRun r = b.runs[k];
                if (channels == 4 && isShortRun(r.end - x, std::uint32_t(W) - x, b.window))
                    fillShortRun4(reinterpret_cast<std::uint32_t *>(d) + x, r.end - x, b.window,
                                  mean[r.cell]);
                else if (channels == 4)
                    std::fill_n(reinterpret_cast<std::uint32_t *>(d) + x, r.end - x, mean[r.cell]);
                else
                    std::memset(d + x, int(mean[r.cell] & 0xFFu), r.end - x);
                x = r.end;
            }
        }
    });
    return out;
}

} // namespace pictavo::imaging
