#pragma once

// Internal to the filter kit: the shared step of the cell filters (pixellate, hexagonal
// pixellate, crystallise): every pixel belongs to one cell, and every cell is painted with the
// mean of its pixels' premultiplied channels (rounded to the nearest value).

#include "imaging/PixelMat.h"

#include <cstdint>
#include <vector>

namespace pictavo::imaging {

// cellOf(x, y) returns the dense cell index (0 … cellCount − 1) of pixel (x, y).
template <class CellOf>
QImage averageCells(const QImage &in, std::size_t cellCount, CellOf &&cellOf) {
    QImage out = blankLike(in);
    if (out.isNull())
        return {};
    const int channels = in.format() == QImage::Format_Grayscale8 ? 1 : 4;
    std::vector<std::uint64_t> sums(cellCount * std::size_t(channels), 0);
    std::vector<std::uint32_t> counts(cellCount, 0);
    for (int y = 0; y < in.height(); ++y) {
        const uchar *s = in.constScanLine(y);
        for (int x = 0; x < in.width(); ++x) {
            const std::size_t c = cellOf(x, y);
            ++counts[c];
            for (int k = 0; k < channels; ++k)
                sums[c * channels + k] += s[x * channels + k];
        }
    }
    for (int y = 0; y < in.height(); ++y) {
        uchar *d = out.scanLine(y);
        for (int x = 0; x < in.width(); ++x) {
            const std::size_t c = cellOf(x, y);
            const std::uint64_t n = counts[c];
            for (int k = 0; k < channels; ++k)
                d[x * channels + k] = uchar((sums[c * channels + k] + n / 2) / n);
        }
    }
    return out;
}

} // namespace pictavo::imaging
