#pragma once

#include <QImage>
#include <QPointF>

namespace pictavo {

// Crystallise: Voronoi cells of a premultiplied image.
//
// Formula (our own): the plane is cut into a grid of r × r squares with a corner at the centre
// (pixel coordinates, origin top-left, y down). Square (i, j) holds one seed at
// centre + ((i + u)·r, (j + v)·r), where u and v in [0, 1) are the top and bottom 32 bits of
// splitmix64(i·0x9E3779B97F4A7C15 ⊕ j) divided by 2³²: fixed for every run and machine. Positions
// are then held exactly, in units of 2^−q pixel: q = 8, or the largest q ≥ 1 with
// (max(width, height) + 3r + 2)·2^q < 2²⁹ for images or radii that large; the centre and each
// seed's offset from it are rounded to the unit (half away from zero). A pixel belongs to the
// seed nearest to its centre (x + ½, y + ½), by the exact squared distance, ties going to the
// lower j, then the lower i. Every cell is filled with the mean of its pixels' premultiplied
// channels, so the colour of a cell cut by the image's edge comes from the pixels inside alone
// (the edge needs no extension). r ≤ 1 (or not finite) returns the image unchanged; r is held to
// maxRadius and the centre to ±1e9. Same size and format; a null image when the image is too
// large to be held in units of half a pixel.
class Crystallize {
public:
    static constexpr double maxRadius = 1048576; // 2²⁰

    static QImage apply(const QImage &image, double radius, QPointF centre = {});
};

} // namespace pictavo
