#pragma once

#include <QImage>
#include <QPointF>

namespace pictavo {

// Square-cell pixellate ("mosaic") of a premultiplied image.
//
// Formula: cells are s × s squares whose corners lie on the lattice centre + (i·s, j·s), in
// pixel coordinates of the image (origin at the top-left corner, y down). A pixel belongs to the
// cell containing its centre (x + ½, y + ½); every cell is filled with the mean of its pixels'
// premultiplied channels (so cells cut by the image's edge average only the pixels inside).
// With the centre at (0, 0) and a size that divides s, this is ImageMagick's
// `-scale 1/s` followed by `-scale s×`. s ≤ 1 (or not finite) returns the image unchanged.
// Same size and format as the input.
class Pixellate {
public:
    static QImage apply(const QImage &image, double scale, QPointF centre = {});
};

} // namespace pictavo
