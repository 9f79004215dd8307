#pragma once

#include "document/ShadowSpec.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace pictavo::ShadowArgs {

// The shadow a list entry starts from before its keys apply: a drop shadow of black at opacity
// 0.5, 6 down, blur 8, no spread, normal blend, no knockout, no grain, gaussian contour, no
// global light and no taper.
ShadowSpec shadowDefault();

// The change of one shadow a request describes: "type" ("text" reads as "drop"), "color" (the
// first three of at least three numbers), "opacity", "blur", "spread", "grain", "taper",
// "blend" ("linearBurn" reads as "multiply"), "contour", "knockout", "useGlobalLight", then
// "distance" with "angle" (degrees, 90 points down) as an offset, and "offsetX" / "offsetY",
// which win over it. An absent key, or one of another kind or an unknown name, leaves its field.
std::function<void(ShadowSpec &)> shadowMutation(const nlohmann::json &request);

// The shadows of a "shadows" array of dictionaries, each the default with its entry's keys;
// none when the value is not such an array.
std::optional<std::vector<ShadowSpec>> shadowList(const nlohmann::json *value);
// Whether any entry of the array has "useGlobalLight" exactly true.
bool anyUsesGlobalLight(const nlohmann::json &shadows);

// The warning a request that sets the retired global light gets.
extern const char *const globalLightWarning;

} // namespace pictavo::ShadowArgs
