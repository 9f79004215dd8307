#pragma once

#include <QImage>
#include <QPointF>

namespace pictavo {

// Crystallise: Voronoi cells of a premultiplied image.
//
// Formula (our own): the plane is cut into a grid of r × r squares with a corner at the centre
// (pixel coordinates, origin top-left, y down). Square (i, j) holds one seed at
// centre + ((i + u)·r, (j + v)·r), where u and v in [0, 1) are the top and bottom 32 bits of
// splitmix64(i·0x9E3779B97F4A7C15 ⊕ j) divided by 2³²: fixed for every run and machine. A pixel
// belongs to the seed nearest to its centre (x + ½, y + ½) among the 5 × 5 squares around its
// own (no farther seed can be nearer), ties going to the lower j, then the lower i. Every cell
// is filled with the mean of its pixels' premultiplied channels, so the colour of a cell cut by
// the image's edge comes from the pixels inside alone (the edge needs no extension). r ≤ 1 (or
// not finite) returns the image unchanged; the centre is clamped to ±1e9. Same size and format.
class Crystallize {
public:
    static QImage apply(const QImage &image, double radius, QPointF centre = {});
};

} // namespace pictavo
