#include "foundation/JsonRead.h"

#include "foundation/Base64.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pictavo::jsonread {

using Reason = DecodeError::Reason;

void fail(Reason reason, std::string_view key, std::string expected) {
    throw DecodeError(reason, std::string(key), std::move(expected));
}

const nlohmann::json *find(const nlohmann::json &object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void requireObject(const nlohmann::json &value, std::string_view key) {
    if (!value.is_object())
        fail(Reason::wrongType, key, "an object");
}

const nlohmann::json &required(const nlohmann::json &object, std::string_view key) {
    const nlohmann::json *v = find(object, key);
    if (!v)
        fail(Reason::missingKey, key, "a value");
    return *v;
}

bool boolean(const nlohmann::json &value, std::string_view key) {
    if (!value.is_boolean())
        fail(Reason::wrongType, key, "true or false");
    return value.get<bool>();
}

std::int64_t integer(const nlohmann::json &value, std::string_view key) {
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX))
            fail(Reason::invalidValue, key, "an integer in the 64-bit range");
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 is the first double past INT64_MAX.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 &&
            d < 9223372036854775808.0)
            return static_cast<std::int64_t>(d);
        fail(Reason::invalidValue, key, "an integer");
    }
    fail(Reason::wrongType, key, "an integer");
}

double number(const nlohmann::json &value, std::string_view key) {
    if (!value.is_number())
        fail(Reason::wrongType, key, "a number");
    const double d = value.get<double>();
    // The parser turns an overflowing literal such as 1e999 into infinity.
    if (!std::isfinite(d))
        fail(Reason::invalidValue, key, "a finite number");
    return d;
}

double boundedNumber(const nlohmann::json &value, std::string_view key, double limit) {
    const double d = number(value, key);
    if (std::fabs(d) > limit)
        fail(Reason::invalidValue, key, "a number within +/-" + std::to_string(limit));
    return d;
}

std::string string(const nlohmann::json &value, std::string_view key) {
    if (!value.is_string())
        fail(Reason::wrongType, key, "a string");
    return value.get<std::string>();
}

QString text(const nlohmann::json &value, std::string_view key) {
    if (!value.is_string())
        fail(Reason::wrongType, key, "a string");
    const auto &s = value.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QByteArray data(const nlohmann::json &value, std::string_view key, std::size_t maxBytes) {
    if (!value.is_string())
        fail(Reason::wrongType, key, "a base64 string");
    const auto &s = value.get_ref<const std::string &>();
    if (s.size() / 4 * 3 > maxBytes + 2)
        fail(Reason::invalidValue, key,
             "at most " + std::to_string(maxBytes) + " bytes of base64 data");
    auto bytes = Base64::decode(s, maxBytes);
    if (!bytes)
        fail(Reason::invalidValue, key, "standard base64 with padding");
    return std::move(*bytes);
}

const nlohmann::json &array(const nlohmann::json &value, std::string_view key,
                            std::size_t maxCount) {
    if (!value.is_array())
        fail(Reason::wrongType, key, "an array");
    if (value.size() > maxCount)
        fail(Reason::invalidValue, key, "at most " + std::to_string(maxCount) + " elements");
    return value;
}

std::string elementKey(std::string_view key, std::size_t index) {
    return std::string(key) + "[" + std::to_string(index) + "]";
}

std::optional<bool> optBoolean(const nlohmann::json &object, std::string_view key) {
    const auto *v = find(object, key);
    return v ? std::optional(boolean(*v, key)) : std::nullopt;
}

std::optional<std::int64_t> optInteger(const nlohmann::json &object, std::string_view key) {
    const auto *v = find(object, key);
    return v ? std::optional(integer(*v, key)) : std::nullopt;
}

std::optional<double> optNumber(const nlohmann::json &object, std::string_view key) {
    const auto *v = find(object, key);
    return v ? std::optional(number(*v, key)) : std::nullopt;
}

std::optional<std::string> optString(const nlohmann::json &object, std::string_view key) {
    const auto *v = find(object, key);
    return v ? std::optional(string(*v, key)) : std::nullopt;
}

} // namespace pictavo::jsonread
