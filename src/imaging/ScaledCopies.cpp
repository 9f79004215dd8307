#include "imaging/ScaledCopies.h"

#include "imaging/ParallelBands.h"

#include <QRect>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pictavo {

namespace {

// Where one device column (or row) samples the source: the two source pixels either side of its
// mapped-back centre, as offsets into the piece (-1 where the pixel is outside it, and so clear),
// and the 8-bit weight of the second.
struct Tap {
    int first;
    int second;
    unsigned weight;
};

// The taps of device positions from … to − 1 for a copy at `scale` about `centre`, along an axis
// where the source is `sourceLength` long and the piece starts at `pieceStart`, `pieceLength`
// long. The position is worked out as the painter does, in 16.16 fixed point about pixel centres,
// its source index clamped to the source.
void taps(std::vector<Tap> &out, int from, int to, double scale, double centre, int sourceLength,
          int pieceStart, int pieceLength) {
    out.resize(std::size_t(std::max(to - from, 0)));
    const double inverse = 1 / scale;
    const auto inPiece = [&](int i) {
        i = std::clamp(i, 0, sourceLength - 1) - pieceStart;
        return i >= 0 && i < pieceLength ? i : -1;
    };
    for (int d = from; d < to; ++d) {
        const double at = centre + (d + 0.5 - centre) * inverse;
        const std::int64_t fixed = std::int64_t(at * 65536.0) - 32768;
        const int i = int(fixed >> 16);
        out[std::size_t(d - from)] = {inPiece(i), inPiece(i + 1), unsigned((fixed & 0xffff) >> 8)};
    }
}

// The premultiplied pixel between a and b at weight w of b (0 … 256), each channel truncated as
// the raster engine's bilinear sampling does.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, unsigned w) {
    const unsigned iw = 256 - w;
    const std::uint32_t lo = (((a & 0xff00ffu) * iw + (b & 0xff00ffu) * w) >> 8) & 0xff00ffu;
    const std::uint32_t hi =
        (((a >> 8) & 0xff00ffu) * iw + ((b >> 8) & 0xff00ffu) * w) & 0xff00ff00u;
    return lo | hi;
}

// Every channel of `p` faded by alpha (0 … 255) with the compositor's rounded byte multiply.
inline std::uint32_t faded(std::uint32_t p, unsigned alpha) {
    std::uint32_t lo = (p & 0xff00ffu) * alpha;
    lo = ((lo + ((lo >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    std::uint32_t hi = ((p >> 8) & 0xff00ffu) * alpha;
    hi = (hi + ((hi >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return lo | hi;
}

inline std::uint32_t channelMax(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::max((a >> shift) & 0xffu, (b >> shift) & 0xffu) << shift;
    return out;
}

template <typename Pixel> Pixel fetch(const uchar *row, int x) {
    return row && x >= 0 ? reinterpret_cast<const Pixel *>(row)[x] : Pixel(0);
}

// The copies raised into rows first … end − 1 of `into`, in pixels of type Pixel (one byte of
// coverage, or a premultiplied ARGB word).
template <typename Pixel>
void raiseBand(QImage &into, uchar *rows, qsizetype stride, QPoint intoAt, const QImage &piece,
               QPoint pieceAt, QSize sourceSize, QPointF centre,
               const std::vector<ScaledCopy> &copies, int first, int end) {
    std::vector<Tap> columns, lines;
    const QRectF pieceRect(pieceAt, piece.size());
    const QRect band(intoAt.x(), intoAt.y() + first, into.width(), end - first);
    for (const ScaledCopy &c : copies) {
        const double s = c.scale;
        if (!(s > 0) || c.alpha <= 0)
            continue;
        const auto mapped = [&](const QRectF &r) {
            return QRectF(centre + (r.topLeft() - centre) * s, r.size() * s);
        };
        // The painter fills the source's mapped rectangle rounded to whole pixels, and the
        // piece's footprint (one pixel more for the bilinear reach) is all that is not clear.
        const QRectF whole = mapped(QRectF(QPointF(0, 0), sourceSize));
        const QRect painted(QPoint(qRound(whole.left()), qRound(whole.top())),
                            QPoint(qRound(whole.right()) - 1, qRound(whole.bottom()) - 1));
        const QRect target = mapped(pieceRect)
                                 .toAlignedRect()
                                 .adjusted(-2, -2, 2, 2)
                                 .intersected(painted)
                                 .intersected(band);
        if (target.isEmpty())
            continue;
        taps(columns, target.left(), target.right() + 1, s, centre.x(), sourceSize.width(),
             pieceAt.x(), piece.width());
        taps(lines, target.top(), target.bottom() + 1, s, centre.y(), sourceSize.height(),
             pieceAt.y(), piece.height());
        const unsigned alpha = unsigned(std::min(c.alpha, 256));
        for (int y = target.top(); y <= target.bottom(); ++y) {
            const Tap &ty = lines[std::size_t(y - target.top())];
            if (ty.first < 0 && ty.second < 0)
                continue;
            const uchar *top = ty.first >= 0 ? piece.constScanLine(ty.first) : nullptr;
            const uchar *bottom = ty.second >= 0 ? piece.constScanLine(ty.second) : nullptr;
            Pixel *d = reinterpret_cast<Pixel *>(rows + stride * (y - intoAt.y()));
            for (int x = target.left(); x <= target.right(); ++x) {
                const Tap &tx = columns[std::size_t(x - target.left())];
                if (tx.first < 0 && tx.second < 0)
                    continue;
                if constexpr (sizeof(Pixel) == 1) {
                    const unsigned iw = 256 - tx.weight;
                    const unsigned upper = (fetch<Pixel>(top, tx.first) * iw +
                                            fetch<Pixel>(top, tx.second) * tx.weight) >>
                                           8;
                    const unsigned lower = (fetch<Pixel>(bottom, tx.first) * iw +
                                            fetch<Pixel>(bottom, tx.second) * tx.weight) >>
                                           8;
                    unsigned v = (upper * (256 - ty.weight) + lower * ty.weight) >> 8;
                    if (alpha < 256) {
                        const unsigned t = v * alpha;
                        v = (t + (t >> 8) + 0x80) >> 8;
                    }
                    Pixel &out = d[x - intoAt.x()];
                    out = std::max(out, Pixel(v));
                } else {
                    const std::uint32_t upper =
                        mix(fetch<Pixel>(top, tx.first), fetch<Pixel>(top, tx.second), tx.weight);
                    const std::uint32_t lower = mix(fetch<Pixel>(bottom, tx.first),
                                                    fetch<Pixel>(bottom, tx.second), tx.weight);
                    std::uint32_t v = mix(upper, lower, ty.weight);
                    if (alpha < 256)
                        v = faded(v, alpha);
                    Pixel &out = d[x - intoAt.x()];
                    out = channelMax(out, v);
                }
            }
        }
    }
}

} // namespace

void raiseToScaledCopies(QImage &into, QPoint intoAt, const QImage &piece, QPoint pieceAt,
                         QSize sourceSize, QPointF centre, const std::vector<ScaledCopy> &copies) {
    if (into.isNull() || piece.isNull() || copies.empty() || sourceSize.isEmpty())
        return;
    const int bpp = into.depth() / 8;
    if (piece.depth() != into.depth() || (bpp != 1 && bpp != 4))
        return;
    // Taken once, here: scanLine() on a shared image would detach it, from every thread at once.
    uchar *const rows = into.bits();
    const qsizetype stride = into.bytesPerLine();
    imaging::forEachBand(into.height(), 32, [&](int first, int end) {
        if (bpp == 1)
            raiseBand<uchar>(into, rows, stride, intoAt, piece, pieceAt, sourceSize, centre, copies,
                             first, end);
        else
            raiseBand<std::uint32_t>(into, rows, stride, intoAt, piece, pieceAt, sourceSize, centre,
                                     copies, first, end);
    });
}

} // namespace pictavo
