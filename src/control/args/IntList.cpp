#include "control/args/IntList.h"

#include "canvas/automation/OptionReaders.h"
#include "control/args/JsonDescribe.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace pictavo {

namespace {

using json = nlohmann::json;

std::optional<std::int64_t> numberEntry(const json &v) {
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    const auto n = OptionReaders::boundedNumber(v);
    if (!n)
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(*n));
}

// A decimal integer with an optional leading sign and nothing else.
std::optional<std::int64_t> decimalInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() ||
        value > static_cast<std::int64_t>(OptionReaders::numberLimit))
        return std::nullopt;
    return negative ? -value : value;
}

std::string_view trim(std::string_view text, std::string_view chars) {
    const auto first = text.find_first_not_of(chars);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(chars);
    return text.substr(first, last - first + 1);
}

std::optional<std::vector<std::int64_t>> fromArray(const json &array) {
    std::vector<std::int64_t> out;
    out.reserve(array.size());
    // Exact integers, and numbers truncated toward zero, give the same result entry by entry;
    // a string entry must read whole as a decimal integer.
    for (const json &element : array) {
        std::optional<std::int64_t> entry;
        if (element.is_number() || element.is_boolean())
            entry = numberEntry(element);
        else if (element.is_string())
            entry = decimalInteger(element.get_ref<const std::string &>());
        else
            entry = decimalInteger(describe(element));
        if (!entry)
            return std::nullopt;
        out.push_back(*entry);
    }
    return out;
}

std::optional<std::vector<std::int64_t>> fromString(std::string_view text) {
    text = trim(text, " []");
    if (text.empty())
        return std::nullopt;
    std::vector<std::int64_t> out;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (piece.empty())
            continue;
        const auto entry = decimalInteger(trim(piece, " \t"));
        if (!entry)
            return std::nullopt;
        out.push_back(*entry);
    }
    return out;
}

} // namespace

std::optional<std::vector<std::int64_t>> intList(const json *value) {
    if (!value)
        return std::nullopt;
    if (value->is_array())
        return fromArray(*value);
    if (value->is_string())
        return fromString(value->get_ref<const std::string &>());
    return std::nullopt;
}

} // namespace pictavo
