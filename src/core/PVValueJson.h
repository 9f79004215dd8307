#pragma once

#include "core/PVValue.h"

#include <string>
#include <vector>

namespace pictavo {

// Converts a JSON value of any nlohmann-style type (is_null, is_boolean, is_number, is_string,
// is_array, get<T>) into a PVValue. A template so that the core library itself never depends
// on a JSON library: it is instantiated in the caller's translation unit. Nesting deeper than
// `maxDepth` reads as `other`, so a hostile document cannot exhaust the stack.
template <class Json> PVValue pvValueFromJson(const Json &j, int maxDepth = 16) {
    if (j.is_null())
        return PVValue();
    if (j.is_boolean())
        return PVValue::boolean(j.template get<bool>());
    if (j.is_number())
        return PVValue::number(j.template get<double>());
    if (j.is_string())
        return PVValue::string(j.template get<std::string>());
    if (j.is_array() && maxDepth > 0) {
        std::vector<PVValue> items;
        items.reserve(j.size());
        for (const auto &element : j)
            items.push_back(pvValueFromJson(element, maxDepth - 1));
        return PVValue::list(std::move(items));
    }
    return PVValue::other();
}

} // namespace pictavo
