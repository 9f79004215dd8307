#pragma once

#include "document/Color.h"
#include "document/payload/FrameStyle.h"

#include <QRectF>
#include <QSizeF>
#include <optional>

namespace pictavo {

struct CanvasFraming;

// The fixed numbers of the projected device bodies: their thickness, the colour of their sides,
// the split of a laptop card into lid and deck and the keyboard's key unit.
namespace DeviceNumbers {

// The body's thickness for a card `width` points wide: fixed fractions of the width for the
// laptop, desktop and phones, the framing's own depth for every other style.
double depth(FrameStyle style, double width, double bgDepth);

// The colour of the device's sides, from the frame style and the chosen device finish.
Color sideColor(const CanvasFraming &f);

// The laptop deck: the keyboard half folded down under the lid.
struct Deck {
    double hingeYDown = 0; // from the card's top edge down to the hinge line
    double width = 0;      // centred on the card's vertical centre line
    double depth = 0;      // hinge to front edge
    double fold = 0;       // angle to the lid's plane; pi/2 lays it flat
    double thickness = 0;
    double corner = 0;
    Color topColor;
};

// The upright part of the card (the lid of a laptop, the panel of a desktop) and the laptop's
// deck. `screenLocal` is the device screen in card-local points.
struct DeckParts {
    QRectF region;
    std::optional<Deck> deck;
};
DeckParts deckParts(FrameStyle style, QSizeF cardSize, const QRectF &screenLocal);

// The keyboard of a deck image `width` wide: its key unit and the gap between keys.
struct KeyUnit {
    double unit = 0;
    double gap = 0;
};
KeyUnit keyUnit(double deckWidth);

} // namespace DeviceNumbers
} // namespace pictavo
