#pragma once

#include <QImage>
#include <QPointF>

namespace pictavo {

// Hexagonal pixellate of a premultiplied image.
//
// Formula (our own): the cell centres form a triangular lattice with neighbouring centres s
// apart: rows j lie at y = centre.y + j·h with h = s·√3/2, and row j's centres at
// x = centre.x + (i + ½·(j mod 2))·s, in pixel coordinates (origin top-left, y down). A pixel
// belongs to the centre nearest to the pixel's own centre (x + ½, y + ½), ties going to the
// lower row, then the lower column; the cells are thus regular hexagons with pointed tops,
// s across their flat sides, of area s²·√3/2. Every cell is filled with the mean of its pixels'
// premultiplied channels. s ≤ 1 (or not finite) returns the image unchanged. Same size and
// format as the input.
class HexagonalPixellate {
public:
    static QImage apply(const QImage &image, double scale, QPointF centre = {});
};

} // namespace pictavo
