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
        const auto n = numberValue(entry);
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
    return it == options.end() ? nullptr : &*it;
}

std::optional<double> numberValue(const json &value) {
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    return boundedNumber(value);
}

std::optional<double> boundedNumber(const json &value) {
    if (!value.is_number())
        return std::nullopt;
    const double v = value.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > numberLimit)
        return std::nullopt;
    return v;
}

std::optional<double> number(const json &options, const char *key) {
    const json *v = find(options, key);
    return v ? numberValue(*v) : std::nullopt;
}

std::optional<std::int64_t> integer(const json &options, const char *key) {
    const auto n = number(options, key);
    if (!n)
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(*n));
}

std::optional<bool> boolean(const json &options, const char *key) {
    const json *v = find(options, key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<Color> color(const json &value) {
    const auto rgba = PVColor::parse(pvValueFromJson(value));
    if (!rgba)
        return std::nullopt;
    return Color::rgba(rgba->red, rgba->green, rgba->blue, rgba->alpha);
}

std::optional<Color> color(const json &options, const char *key) {
    const json *v = find(options, key);
    return v ? color(*v) : std::nullopt;
}

std::optional<std::vector<QPointF>> pointList(const json &value) {
    const auto arrays = numberArrays(value);
    if (!arrays)
        return std::nullopt;
    std::vector<QPointF> out;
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
        out.push_back(GradientStop{{n[0], n[1], n[2], n.size() > 4 ? n[4] : 1.0}, n[3]});
    }
    return out;
}

} // namespace pictavo::OptionReaders
