#pragma once

#include "canvas/card/DeviceFaces.h"
#include "canvas/card/DeviceNumbers.h"

#include <QImage>

namespace pictavo {

// The laptop's deck folded down under the lid as projected faces: its side walls, the thumb
// notch in the middle of its front edge, its bottom and its top with the keyboard picture.
namespace DeckFaces {

struct Input {
    const DeviceNumbers::Deck &deck;
    const DeviceFaces::Projection &projection;
    QImage picture; // the deck seen from above (DeckImage); without one there are no faces
    Color side;     // the device's side colour
    Color base;     // the finish the deck's picture and notch are shaded from
    bool notch = true;
};

// The faces in this order: the side walls around the outline, the notch (sorted after every
// other face), the bottom and the top. Faces turned away from the viewer are dropped.
DeviceFaces::FaceList faces(const Input &in);

// The notch picture: the lower half of a rounded recess `width` x `height` with a rim of
// `rim`, shaded across its height, at `ppp` pixels per point.
QImage notchImage(double width, double height, double rim, const Color &base, double ppp);

} // namespace DeckFaces
} // namespace pictavo
