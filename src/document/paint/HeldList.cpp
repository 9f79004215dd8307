/*
 * Tells a stored list from anything else; bytes that fail to parse count as no list, without
 * throwing.
 */
#include "document/paint/HeldList.h"

#include "platform/Defaults.h"

#include <nlohmann/json.hpp>

namespace pictavo {

bool holdsList(const Defaults &d, std::string_view key) {
    if (auto bytes = d.data(key))
        return nlohmann::json::parse(*bytes, nullptr, false).is_array();
    return d.array(key).has_value();
}

} // namespace pictavo
