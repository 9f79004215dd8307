#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace pictavo {

// The one printed form of a request value, used wherever an error text shows what a client
// sent: integral numbers without a fraction (3.0 gives 3), other numbers in their shortest
// round-trip form, strings without quotes, true and false as words, null as "<null>", arrays
// and objects as compact JSON; an absent value is "nil".
std::string describe(const nlohmann::json &value);
std::string describe(const nlohmann::json *value);

} // namespace pictavo
