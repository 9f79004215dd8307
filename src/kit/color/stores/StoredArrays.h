#pragma once

#include <nlohmann/json_fwd.hpp>

namespace pictavo {

// Whether a stored value has the shape of the kit's colour lists: an array whose every element
// is an array of numbers. Any other shape counts as absent.
bool isArrayOfNumberArrays(const nlohmann::json &value);

} // namespace pictavo
