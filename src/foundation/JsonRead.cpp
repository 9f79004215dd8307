/*
 * Reads typed values out of nlohmann JSON trees and turns every mismatch into a DecodeError that
 * carries the key. The readers check the JSON type first and then the range or size, the latter
 * through the helpers in detail. The optional readers look the member up with find and pass it to
 * the strict reader of the same type, so a member that is present gets the same checks either way.
 */
#include "foundation/JsonRead.h"

#include "foundation/Base64.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pictavo::jsonread {

using Reason = DecodeError::Reason;

// The single place that throws. The key is copied because the view may point to text that is gone
// by the time the error is caught.
void fail(Reason reason, std::string_view key, std::string expected) {
    throw DecodeError(reason, std::string(key), std::move(expected));
}

namespace detail {

// 9223372036854775807 passes; one more fails here instead of turning negative in the cast.
std::int64_t integerFromUnsigned(std::uint64_t u, std::string_view key) {
    if (u > static_cast<std::uint64_t>(INT64_MAX))
        fail(Reason::invalidValue, key, "an integer in the 64-bit range");
    return static_cast<std::int64_t>(u);
}

// 3.0 gives 3, while 3.5 fails as an invalid value, not as a wrong type, since it is a number. The
// range is tested before the cast, which is undefined for a double outside it.
std::int64_t integerFromDouble(double d, std::string_view key) {
    // A double stands for every literal that rounds to it. 2^63 is the first double past
    // INT64_MAX; -2^63 is also what integer literals below INT64_MIN round to (the parser keeps
    // -2^63 itself as an integer), so neither end is taken from a double.
    if (std::isfinite(d) && d == std::trunc(d) && d > -9223372036854775808.0 &&
        d < 9223372036854775808.0)
        return static_cast<std::int64_t>(d);
    fail(Reason::invalidValue, key, "an integer");
}

void notFinite(std::string_view key) {
    fail(Reason::invalidValue, key, "a finite number");
}

// The limit is printed with six decimals: 100 reads as "+/-100.000000".
void outOfBounds(std::string_view key, double limit) {
    fail(Reason::invalidValue, key, "a number within +/-" + std::to_string(limit));
}

QByteArray base64Data(std::string_view s, std::string_view key, std::size_t maxBytes) {
    // Estimates the decoded size from the length alone, before decoding. Padding can make the
    // estimate up to 2 bytes too high: with a maximum of 4, 8 characters give 6 and go on to the
    // decoder, 12 give 9 and fail.
    if (s.size() / 4 * 3 > maxBytes + 2)
        fail(Reason::invalidValue, key,
             "at most " + std::to_string(maxBytes) + " bytes of base64 data");
    auto bytes = Base64::decode(s, maxBytes);
    if (!bytes)
        fail(Reason::invalidValue, key, "standard base64 with padding");
    return std::move(*bytes);
}

void checkCount(std::size_t count, std::string_view key, std::size_t maxCount) {
    if (count > maxCount)
        fail(Reason::invalidValue, key, "at most " + std::to_string(maxCount) + " elements");
}

} // namespace detail

// The pointer leads into the object and is valid only while that member exists.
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

// The unsigned test comes first because is_number_integer is also true for unsigned values, and
// reading one above the signed range as signed would change it without an error.
std::int64_t integer(const nlohmann::json &value, std::string_view key) {
    if (value.is_number_unsigned())
        return detail::integerFromUnsigned(value.get<std::uint64_t>(), key);
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float())
        return detail::integerFromDouble(value.get<double>(), key);
    fail(Reason::wrongType, key, "an integer");
}

double number(const nlohmann::json &value, std::string_view key) {
    if (!value.is_number())
        fail(Reason::wrongType, key, "a number");
    return detail::finiteNumber(value.get<double>(), key);
}

// number() goes first: NaN compares false with every limit and would pass the bound check alone.
double boundedNumber(const nlohmann::json &value, std::string_view key, double limit) {
    return detail::bounded(number(value, key), key, limit);
}

std::string string(const nlohmann::json &value, std::string_view key) {
    if (!value.is_string())
        fail(Reason::wrongType, key, "a string");
    return value.get<std::string>();
}

QString text(const nlohmann::json &value, std::string_view key) {
    if (!value.is_string())
        fail(Reason::wrongType, key, "a string");
    // Borrows the stored string instead of copying it; the explicit length keeps text after an
    // embedded zero character.
    const auto &s = value.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QByteArray data(const nlohmann::json &value, std::string_view key, std::size_t maxBytes) {
    if (!value.is_string())
        fail(Reason::wrongType, key, "a base64 string");
    return detail::base64Data(value.get_ref<const std::string &>(), key, maxBytes);
}

const nlohmann::json &array(const nlohmann::json &value, std::string_view key,
                            std::size_t maxCount) {
    if (!value.is_array())
        fail(Reason::wrongType, key, "an array");
    // Counts only the direct elements; nested arrays need their own check. Exactly maxCount
    // elements are accepted.
    detail::checkCount(value.size(), key, maxCount);
    return value;
}

// For "points" and 3 the result is "points[3]", so an error names the element.
std::string elementKey(std::string_view key, std::size_t index) {
    return std::string(key) + "[" + std::to_string(index) + "]";
}

// The pattern of all four optional readers: null gives no value, but a string where a Boolean
// belongs still throws.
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

bool isObject(const nlohmann::json &value) {
    return value.is_object();
}

std::size_t memberCount(const nlohmann::json &object) {
    return object.size();
}

// Names and values refer to the object's own storage, so the list must not outlive the object or a
// change to it.
std::vector<std::pair<std::string_view, std::reference_wrapper<const nlohmann::json>>>
members(const nlohmann::json &object) {
    std::vector<std::pair<std::string_view, std::reference_wrapper<const nlohmann::json>>> out;
    out.reserve(object.size());
    for (const auto &[name, value] : object.items())
        out.emplace_back(name, value);
    return out;
}

} // namespace pictavo::jsonread
