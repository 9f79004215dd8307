/*
 * Merges shifted, faded copies of one image into another by keeping the larger byte at each
 * position. Redundant copies are dropped first; then the destination is split into bands, and each
 * band walks the whole remaining list, clipping every copy to its own rows. Bands write disjoint
 * rows and only read the list and the piece, so they need no locking.
 */
#include "imaging/FadedCopies.h"

#include "imaging/ByteRuns.h"
#include "imaging/ParallelBands.h"

#include <QRect>
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictavo {

namespace {

// d[i] = max(d[i], s[i] faded by alpha) for n bytes, alpha 0 … 255. Every product and sum fits
// in 16 bits (255 · 255 + 254 + 128 < 65536), so eight bytes are faded in one register.
void raiseRowFaded(uchar *d, const uchar *s, int n, unsigned alpha) {
    // Shared by both loops: the vector loop takes blocks of 16 and the scalar loop finishes the
    // remainder with the same arithmetic. A byte of 200 at alpha 128 gives t = 25600, then (25600
    // + 100 + 128) >> 8 = 100.
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_set1_epi16(short(alpha));
    const __m128i half = _mm_set1_epi16(0x80);
    const auto fade = [&](__m128i v) {
        const __m128i t = _mm_mullo_epi16(v, a);
        // The shift has to be the logical one: sums above 32767 would count as negative in an
        // arithmetic shift.
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i faded =
            _mm_packus_epi16(fade(_mm_unpacklo_epi8(vs, zero)), fade(_mm_unpackhi_epi8(vs, zero)));
        const __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm_max_epu8(vd, faded));
    }
#endif
    for (; i < n; ++i) {
        const unsigned t = s[i] * alpha;
        d[i] = std::max(d[i], uchar((t + (t >> 8) + 0x80) >> 8));
    }
}

} // namespace

void raiseToFadedCopies(QImage &into, const QImage &piece, QPoint at,
                        const std::vector<FadedCopy> &copies) {
    if (into.isNull() || piece.isNull() || copies.empty())
        return;
    const int bpp = into.depth() / 8;
    // Row offsets and lengths for both images are computed from this one pixel size, so the depths
    // must agree.
    if (piece.depth() != into.depth() || (bpp != 1 && bpp != 4))
        return;
    std::vector<FadedCopy> kept;
    kept.reserve(copies.size());
    for (const FadedCopy &c : copies) {
        // Only the last kept copy is compared, with alphas capped at 256, so 300 after 256 counts
        // as equal and is dropped.
        if (!kept.empty() && kept.back().offset == c.offset &&
            std::min(c.alpha, 256) <= std::min(kept.back().alpha, 256))
            continue;
        kept.push_back(c);
    }
    const QRect pieceRect(at, piece.size());
    const QRect bounds = into.rect();
    // Taken once, here: scanLine() on a shared image would detach it, from every thread at once.
    uchar *const rows = into.bits();
    const qsizetype stride = into.bytesPerLine();
    // Bands of at least 32 rows: fewer rows than that are not worth a thread's wake-up.
    imaging::forEachBand(into.height(), 32, [&](int first, int end) {
        const QRect band(0, first, bounds.width(), end - first);
        for (const FadedCopy &c : kept) {
            const QRect target = pieceRect.translated(c.offset).intersected(band);
            if (target.isEmpty())
                continue;
            // Maps the clipped corner back into the piece: with the piece at x = 10 and an offset
            // of −15, the copy starts at −5, is cut to 0, and reading starts at column 5.
            const QPoint from = target.topLeft() - pieceRect.topLeft() - c.offset;
            const int bytes = bpp * target.width();
            for (int y = 0; y < target.height(); ++y) {
                uchar *d = rows + stride * (target.y() + y) + bpp * target.x();
                const uchar *s = piece.constScanLine(from.y() + y) + bpp * from.x();
                if (c.alpha >= 256)
                    imaging::combineBytes<true>(d, d, s, std::size_t(bytes));
                else
                    raiseRowFaded(d, s, bytes, unsigned(std::max(c.alpha, 0)));
            }
        }
    });
}

} // namespace pictavo
