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
// A double as error texts about ranges print it: integral values keep one decimal ("640.0",
// "3.0"), others their shortest round-trip form ("0.05"), very large or small ones an exponent.
std::string describeDouble(double value);

} // namespace pictavo
