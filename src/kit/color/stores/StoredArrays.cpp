/*
 * Checks the shape of stored JSON before its elements are read as numbers.
 */
#include "kit/color/stores/StoredArrays.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pictavo {

bool isArrayOfNumberArrays(const nlohmann::json &value) {
    if (!value.is_array())
        return false;
    // Empty arrays pass at both levels; entry length is left to the callers.
    return std::all_of(value.begin(), value.end(), [](const nlohmann::json &entry) {
        return entry.is_array() &&
               std::all_of(entry.begin(), entry.end(), [](const auto &n) { return n.is_number(); });
    });
}

} // namespace pictavo
