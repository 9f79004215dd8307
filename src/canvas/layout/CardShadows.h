#pragma once

#include "canvas/layout/CardPlacement.h"
#include "document/ShadowSpec.h"

#include <vector>

namespace pictavo {

struct CanvasFraming;

// The card's shadow list, its legacy opacity and its switch. Each says what the canvas has to do
// afterwards; none records undo.
namespace CardShadows {

// Stores the opacity clamped to 0...1 and gives the first shadow of the list (if any) the
// opacity 1 - (1 - o)^2, the look of the legacy one-number shadow. A non-finite value changes
// nothing.
CardRefresh setBgShadowOpacity(CanvasFraming &f, double opacity);
// Replaces the list whole; the fixed canvas size is dropped unless the size mode keeps it.
CardRefresh setBgShadowSpecsDirect(CanvasFraming &f, std::vector<ShadowSpec> specs);
// Switches the card's shadows. Switching on with `ensureVisible` makes sure something shows: an
// empty list gets the default shadow, and a list of invisible shadows (none above opacity
// 0.001) gets its first raised to 0.5.
CardRefresh setBgShadowsOn(CanvasFraming &f, bool on, bool ensureVisible);

} // namespace CardShadows
} // namespace pictavo
