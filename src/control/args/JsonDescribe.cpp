#include "control/args/JsonDescribe.h"

#include <charconv>
#include <cmath>

namespace pictavo {

namespace {

std::string describeNumber(double v) {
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
        return describeNumber(value.get<double>());
    case nlohmann::json::value_t::null:
        return "<null>";
    default:
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

std::string describeDouble(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char buffer[64];
    // The shortest form that reads back, with ".0" on a whole number written without an
    // exponent, so that 640 is told apart from an integer setting.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

std::string describe(const nlohmann::json *value) {
    return value ? describe(*value) : std::string("nil");
}

} // namespace pictavo
