#pragma once

#include "canvas/card/DeviceFaces.h"
#include "document/payload/FrameStyle.h"

namespace pictavo {

// The phone's details as projected faces: the side buttons and camera key, the port and speaker
// holes of the bottom edge, and the back with its camera plateau, lenses and flash. `depth` is
// the body's thickness; builders for other styles, or a body of half a point or less, give
// nothing. Faces turned away from the viewer are dropped before any draw step is made.
namespace PhoneFaces {

struct Input {
    FrameStyle style = FrameStyle::none;
    const DeviceFaces::Projection &projection;
    double depth = 0;
    Color side; // the body's side colour
};

// The raised buttons (and, on the `iphone`, the recessed camera key) of both sides.
DeviceFaces::FaceList sideButtonFaces(const Input &in, double bezel);
// The `iphone`'s charging port and speaker holes, sorted after faces of comparable depth.
DeviceFaces::FaceList bottomFaces(const Input &in);
// The `iphone`'s back details, all raised to paint after the card's own face (key `screenKey`).
DeviceFaces::FaceList backFaces(const Input &in, double screenKey);

} // namespace PhoneFaces
} // namespace pictavo
