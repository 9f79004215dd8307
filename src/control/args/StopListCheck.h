#pragma once

#include <nlohmann/json.hpp>

namespace pictavo {

// Whether a gradient command's "stops" has the shape [[loc, r, g, b(, a)], ...]: an array of at
// least two arrays, each of at least four numbers. Ranges are the configuration's to check.
bool isStopListShaped(const nlohmann::json &stops);

} // namespace pictavo
