#include "control/args/ArgReaders.h"

#include "canvas/automation/OptionReaders.h"

#include <cmath>

namespace pictavo::ArgReaders {

std::optional<double> boundedNumber(const json &value) {
    return OptionReaders::boundedNumber(value);
}

const json *find(const json &request, const char *key) {
    if (!request.is_object())
        return nullptr;
    const auto it = request.find(key);
    return it == request.end() ? nullptr : &*it;
}

std::string string(const json &request, const char *key, const std::string &fallback) {
    const json *v = find(request, key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

double number(const json &request, const char *key, double fallback) {
    const json *v = find(request, key);
    const auto n = v ? boundedNumber(*v) : std::nullopt;
    return n ? *n : fallback;
}

std::int64_t integer(const json &request, const char *key, std::int64_t fallback) {
    const json *v = find(request, key);
    const auto n = v ? boundedNumber(*v) : std::nullopt;
    return n ? static_cast<std::int64_t>(std::trunc(*n)) : fallback;
}

std::optional<double> optionalNumber(const json &request, const char *key) {
    const json *v = find(request, key);
    return v ? boundedNumber(*v) : std::nullopt;
}

std::optional<Color> colorArray(const json *value, bool withAlpha) {
    if (!value || !value->is_array() || value->size() < 3)
        return std::nullopt;
    std::vector<double> c;
    for (const json &element : *value) {
        const auto n = boundedNumber(element);
        if (!n)
            return std::nullopt;
        c.push_back(*n);
    }
    return Color::rgba(c[0], c[1], c[2], withAlpha && c.size() >= 4 ? c[3] : 1);
}

bool boolean(const json &request, const char *key, bool fallback) {
    const json *v = find(request, key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

std::optional<std::int64_t> wholeNumber(const json &request, const char *key) {
    const json *v = find(request, key);
    const auto n = v && v->is_number() ? boundedNumber(*v) : std::nullopt;
    if (!n || *n != std::trunc(*n))
        return std::nullopt;
    return static_cast<std::int64_t>(*n);
}

std::optional<double> numberOrFlag(const json &value) {
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    return boundedNumber(value);
}

double numberCountingFlags(const json &request, const char *key, double fallback) {
    const json *v = find(request, key);
    const auto n = v ? numberOrFlag(*v) : std::nullopt;
    return n ? *n : fallback;
}

} // namespace pictavo::ArgReaders
