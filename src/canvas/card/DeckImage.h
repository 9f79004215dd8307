#pragma once

#include "document/Color.h"

#include <QImage>

namespace pictavo {

// The laptop's deck seen from above, painted flat before it is warped onto the deck's top face:
// the deck surface, a six-row keyboard, the trackpad with an inner shadow and the thumb notch
// at the front edge.
namespace DeckImage {

// The deck's colours, all derived from the device finish's body colour.
struct Palette {
    Color deck, keyShadow, keyHighlight, keyCap, trackpad, trackpadRim, notchDark, notchLight,
        notchRim;
};
Palette palette(const Color &base);

// The default finish of the deck when no frame colour is chosen.
Color defaultBase();

// The picture of a deck `width` x `depth` points with corner radius `corner`, painted at `ppp`
// pixels per point (the image's device pixel ratio). A null image for sizes that are not finite,
// under a pixel, or too large to allocate.
QImage paint(double width, double depth, double corner, const Color &base, double ppp);

} // namespace DeckImage
} // namespace pictavo
