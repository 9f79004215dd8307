#pragma once

#include "canvas/layout/CardPlacement.h"
#include "document/ShadowSpec.h"

#include <functional>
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

// The shadow an edit of the card's first shadow starts from when the list is empty: the default
// drop shadow with the legacy opacity's look, offset (0, 8.3) and blur 26.
ShadowSpec cardSeedShadow(double legacyOpacity);
// Applies `mutate` to the card's first shadow (seeded when the list is empty); an automatic
// canvas follows the new shadow room. A mutation that leaves a number non-finite changes nothing.
CardRefresh setBgShadowFull(CanvasFraming &f, const std::function<void(ShadowSpec &)> &mutate);

// The shadow's direction set to `degrees`, keeping its distance (at least 1, so that a shadow
// without offset gains one). A non-finite angle changes nothing.
void setShadowAngle(ShadowSpec &s, double degrees);
// The shadow's distance set to `distance` in its direction; a shadow without offset (under 0.01)
// has none, so it takes `fallbackDegrees` (the angle control's value) when that is finite.
void setShadowDistance(ShadowSpec &s, double distance, double fallbackDegrees);

} // namespace CardShadows
} // namespace pictavo
