#include "control/args/JsonDescribe.h"

#include <charconv>
#include <cmath>

namespace pictavo {

namespace {

std::string describeDouble(double v) {
    // Integral values print without a fraction while they stay exact in a double.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string describe(const nlohmann::json &value) {
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        return value.get_ref<const std::string &>();
    case nlohmann::json::value_t::number_float:
        return describeDouble(value.get<double>());
    case nlohmann::json::value_t::null:
        return "<null>";
    default:
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

std::string describe(const nlohmann::json *value) {
    return value ? describe(*value) : std::string("nil");
}

} // namespace pictavo
