#pragma once

#include "document/Color.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

class QPainter;

namespace pictavo {

// A small software depth buffer for solids whose faces cross each other (the desktop's stand
// behind its panel): polygons are split into triangle fans and filled per pixel centre, edges
// included, a pixel taking a face only where the face's interpolated key is strictly larger
// (nearer) than the stored one. The panel seeds the buffer without painting, so it hides what
// lies behind it.
namespace StandRaster {

struct Polygon {
    std::vector<QPointF> points; // canvas points
    std::vector<double> keys;    // one per point; larger is nearer
    Color colour;                // unused for seed polygons
};

struct Raster {
    QImage image;  // premultiplied; its device pixel ratio is the supersample
    QRectF target; // where it goes on the canvas, in points
};

// The faces rasterised at `supersample` pixels per point over their bounds, kept within 4 points
// of the canvas; nothing when that leaves less than 2 x 2 pixels, more than 24 million pixels, or
// a bound that is not finite.
std::optional<Raster> rasterize(const std::vector<Polygon> &faces, const std::vector<Polygon> &seed,
                                QSizeF canvasSize, int supersample);

void draw(QPainter &p, const Raster &raster);

} // namespace StandRaster
} // namespace pictavo
