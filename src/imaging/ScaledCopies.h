#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <vector>

namespace pictavo {

// One copy of a source image scaled by `scale` (0 < scale ≤ 1) about a fixed centre and faded
// by `alpha` (0 … 255, or 256 to keep the bytes), as Qt's raster engine draws an image through
// that scale with smooth sampling onto a clear image at a constant alpha: each device pixel
// takes the bilinear sample, with 8-bit weights, of the source at its centre mapped back, and
// only the pixels inside the source's rounded mapped rectangle are painted.
struct ScaledCopy {
    double scale = 1;
    int alpha = 256;
};

// Raises every byte of `into`, which lies at `intoAt` in the source's plane, to the byte each
// copy puts on it: the channel-wise maximum of `into` and all the copies, alpha included. The
// source is `sourceSize` pixels, clear everywhere but `piece`, which lies at `pieceAt` in it;
// each copy scales it about `centre` (source pixels). `piece` and `into` share their format
// (ARGB32 premultiplied, or a one-byte Grayscale8 plane). Only the pixels each copy's footprint
// of the piece reaches are sampled, so the work follows the piece's size, not the source's.
// Rows are worked on in bands on several threads; every byte is the same for any split.
//
// Against the painter's own draws the bytes can differ by a little where a copy's edge crosses a
// pixel: the painter steps its sample positions along each span from the span's start and may
// weigh its samples more coarsely, where this samples every pixel at its own position with 8-bit
// weights. The shadow builder's pixel test bounds that difference.
void raiseToScaledCopies(QImage &into, QPoint intoAt, const QImage &piece, QPoint pieceAt,
                         QSize sourceSize, QPointF centre, const std::vector<ScaledCopy> &copies);

} // namespace pictavo
