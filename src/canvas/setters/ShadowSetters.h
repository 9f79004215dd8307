#pragma once

#include "document/Color.h"
#include "document/ShadowSpec.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

class SelectionStyle;

// Shadows (the layer list, whose first layer the single-value controls edit, and the legacy
// single drop shadow used while the list is empty), image silhouettes and the document's global
// light. The shadow setters apply to everything but select, blur, crop and pen.
namespace ShadowSetters {

// The layer a change creates on an annotation with neither layers nor a legacy shadow.
ShadowSpec defaultShadow();

void setShadowList(SelectionStyle &s, const std::vector<ShadowSpec> &shadows);
// Applies `change` to the first layer; without layers to a base layer (the legacy shadow when
// its strength is above 0.01, else the default layer) that becomes the only one. The default
// list keeps only its (changed) first layer.
void setShadowFull(SelectionStyle &s, const std::function<void(ShadowSpec &)> &change);
void setShadowOpacity(SelectionStyle &s, double opacity);
// On a first layer: blur 28 s + 4 and an offset 12 s + 2 long in its direction (straight down
// when it had none); without layers the legacy strength.
void setShadowStrength(SelectionStyle &s, double strength);
// Turning shadows on gives an annotation with nothing to show the default layer.
void setShadowsOn(SelectionStyle &s, bool on);

// Image objects only; no defaults.
void setSilhouetteEnabled(SelectionStyle &s, bool enabled);
void setSilhouetteSource(SelectionStyle &s, std::int64_t source); // 1 above 0, else 0
void setSilhouetteColor(SelectionStyle &s, const Color &color);

// The document's light for shadows that follow it; absent values stay. One undo step unless an
// inspector gesture coalesces.
void setGlobalLight(SelectionStyle &s, std::optional<bool> enabled, std::optional<double> angleDeg,
                    std::optional<double> distance);

} // namespace ShadowSetters
} // namespace pictavo
