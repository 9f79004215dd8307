#pragma once

#include "canvas/card/DeviceFaces.h"
#include "canvas/card/StandRaster.h"

#include <QRectF>
#include <QSizeF>

namespace pictavo {

// The desktop's stand: a neck leaning back from behind the panel and a foot on the ground, two
// slabs painted through the depth buffer with the panel as its seed, as one face that paints
// after every other.
namespace DesktopStand {

// The stand's eleven faces and the panel's six seed polygons, in canvas points with the
// projector's perspective factor as their keys.
struct Solid {
    std::vector<StandRaster::Polygon> faces;
    std::vector<StandRaster::Polygon> seed;
};
Solid solid(const DeviceFaces::Projection &pr, const QRectF &screenLocal, double panelDepth,
            const std::optional<Color> &finish);

// `screenLocal` is the screen in card-local points, `panelDepth` the panel's thickness and
// `finish` the chosen frame colour's body (a light aluminium without one).
DeviceFaces::Face face(const DeviceFaces::Projection &pr, const QRectF &screenLocal,
                       double panelDepth, QSizeF canvasSize, const std::optional<Color> &finish);

} // namespace DesktopStand
} // namespace pictavo
