/*
 * Turns loosely typed JSON into C++ values, giving none or the caller's default in place of an
 * error. The keyed readers look their value up through find and hand it to a reader of single
 * values; those with a default wrap the optional ones. Apart from colours left to the colour
 * parser, numbers pass through boundedNumber, so the finite and magnitude tests sit in one place.
 * Points and stops are read through numbersOf, which also takes true and false as 1 and 0. No
 * state is kept between calls.
 */
#include "canvas/automation/OptionReaders.h"

#include "core/PVColor.h"
#include "core/PVValueJson.h"

#include <cmath>

namespace pictavo::OptionReaders {

namespace {

// The numbers of an array, or none when any entry is not a number within the limit.
std::optional<std::vector<double>> numbersOf(const json &value) {
    if (!value.is_array())
        return std::nullopt;
    std::vector<double> out;
    out.reserve(value.size());
    for (const json &entry : value) {
        // Flags count here, so [true, 5] reads as 1 and 5, while one string or null anywhere voids
        // the whole array. colorArray calls boundedNumber instead and so refuses flags.
        const auto n = numberOrFlag(entry);
        if (!n)
            return std::nullopt;
        out.push_back(*n);
    }
    return out;
}

// An array whose entries are all arrays of numbers.
std::optional<std::vector<std::vector<double>>> numberArrays(const json &value) {
    if (!value.is_array())
        return std::nullopt;
    // An empty outer array gives an empty list rather than none, so callers can tell "no entries"
    // from "wrong kind".
    std::vector<std::vector<double>> out;
    for (const json &entry : value) {
        auto numbers = numbersOf(entry);
        if (!numbers)
            return std::nullopt;
        out.push_back(std::move(*numbers));
    }
    return out;
}

} // namespace

const json *find(const json &options, const char *key) {
    if (!options.is_object())
        return nullptr;
    const auto it = options.find(key);
    // The pointer leads into `options` itself and holds only while that value lives unchanged. A
    // key holding JSON null gives a non-null pointer, and the typed readers then refuse the null.
    return it == options.end() ? nullptr : &*it;
}

std::optional<double> boundedNumber(const json &value) {
    if (!value.is_number())
        return std::nullopt;
    const double v = value.get<double>();
    // NaN compares false with everything, so the magnitude test alone would let it through. The
    // limit itself is accepted.
    if (!std::isfinite(v) || std::fabs(v) > numberLimit)
        return std::nullopt;
    return v;
}

std::optional<double> numberOrFlag(const json &value) {
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    return boundedNumber(value);
}

std::optional<Color> color(const json &value) {
    const auto rgba = PVColor::parse(pvValueFromJson(value));
    if (!rgba)
        return std::nullopt;
    return Color::rgba(rgba->red, rgba->green, rgba->blue, rgba->alpha);
}

std::optional<Color> colorArray(const json *value, bool withAlpha) {
    if (!value || !value->is_array() || value->size() < 3)
        return std::nullopt;
    std::vector<double> c;
    // Elements after the fourth are still checked: [1, 0, 0, 1, "x"] gives none, not red.
    for (const json &element : *value) {
        const auto n = boundedNumber(element);
        if (!n)
            return std::nullopt;
        c.push_back(*n);
    }
    return Color::rgba(c[0], c[1], c[2], withAlpha && c.size() >= 4 ? c[3] : 1);
}

std::optional<std::vector<QPointF>> pointList(const json &value) {
    const auto arrays = numberArrays(value);
    if (!arrays)
        return std::nullopt;
    std::vector<QPointF> out;
    // [[1, 2], [3], [4, 5, 6]] gives the points (1, 2) and (4, 5), so positions in the result need
    // not match those in the input.
    for (const auto &numbers : *arrays)
        if (numbers.size() >= 2)
            out.emplace_back(numbers[0], numbers[1]);
    return out;
}

std::optional<QPointF> pair(const json &value) {
    const auto numbers = numbersOf(value);
    if (!numbers || numbers->size() < 2)
        return std::nullopt;
    return QPointF((*numbers)[0], (*numbers)[1]);
}

std::optional<std::vector<GradientStop>> stopsLocationFourth(const json &value) {
    const auto arrays = numberArrays(value);
    if (!arrays)
        return std::nullopt;
    std::vector<GradientStop> out;
    for (const auto &n : *arrays) {
        if (n.size() < 4)
            continue;
        // The location moves from fourth place to the end: [0.2, 0.4, 0.6, 0.5] becomes that
        // colour with alpha 1 at location 0.5, and a fifth number would replace the 1.
        out.push_back(GradientStop{{n[0], n[1], n[2], n.size() > 4 ? n[4] : 1.0}, n[3]});
    }
    return out;
}

std::string string(const json &options, const char *key, const std::string &fallback) {
    return optionalString(options, key).value_or(fallback);
}

double number(const json &options, const char *key, double fallback) {
    return optionalNumber(options, key).value_or(fallback);
}

std::int64_t integer(const json &options, const char *key, std::int64_t fallback) {
    const auto n = optionalNumber(options, key);
    // The cast cannot overflow, since boundedNumber has already held the value within numberLimit.
    // -2.7 gives -2.
    return n ? static_cast<std::int64_t>(std::trunc(*n)) : fallback;
}

bool boolean(const json &options, const char *key, bool fallback) {
    return optionalBoolean(options, key).value_or(fallback);
}

double numberCountingFlags(const json &options, const char *key, double fallback) {
    return optionalNumberOrFlag(options, key).value_or(fallback);
}

std::optional<double> optionalNumber(const json &options, const char *key) {
    const json *v = find(options, key);
    return v ? boundedNumber(*v) : std::nullopt;
}

std::optional<std::int64_t> wholeNumber(const json &options, const char *key) {
    const auto n = optionalNumber(options, key);
    // The test is on the value and not on how it was written: 3.0 is accepted as 3, 3.5 gives
    // none.
    if (!n || *n != std::trunc(*n))
        return std::nullopt;
    return static_cast<std::int64_t>(*n);
}

std::optional<bool> optionalBoolean(const json &options, const char *key) {
    const json *v = find(options, key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<std::string> optionalString(const json &options, const char *key) {
    const json *v = find(options, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<std::string>();
}

std::optional<double> optionalNumberOrFlag(const json &options, const char *key) {
    const json *v = find(options, key);
    return v ? numberOrFlag(*v) : std::nullopt;
}

std::optional<std::int64_t> optionalIntegerOrFlag(const json &options, const char *key) {
    const auto n = optionalNumberOrFlag(options, key);
    if (!n)
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(*n));
}

std::optional<Color> color(const json &options, const char *key) {
    const json *v = find(options, key);
    return v ? color(*v) : std::nullopt;
}

} // namespace pictavo::OptionReaders
