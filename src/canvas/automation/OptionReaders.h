#pragma once

#include "document/Color.h"
#include "document/GradientStop.h"

#include <QPointF>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace pictavo::OptionReaders {

using json = nlohmann::json;

// The largest magnitude an option number may have; beyond it (or not finite) the value is of
// the wrong kind, so a huge number never reaches geometry as an infinite size.
constexpr double numberLimit = 1e9;

// The value under `key` of an options object, or null when it is absent.
const json *find(const json &options, const char *key);

// A JSON number (not a boolean) within the limit.
std::optional<double> boundedNumber(const json &value);
// A JSON number within the limit (true and false pass as 1 and 0).
std::optional<double> numberValue(const json &value);
// The lenient readers of option dictionaries: an absent or wrongly typed value gives none.
std::optional<double> number(const json &options, const char *key);
// A number truncated toward zero.
std::optional<std::int64_t> integer(const json &options, const char *key);
std::optional<bool> boolean(const json &options, const char *key);
// Anything the colour parser reads: component arrays, hexadecimal text, basic names.
std::optional<Color> color(const json &value);
std::optional<Color> color(const json &options, const char *key);
// An array of arrays of numbers: one point (first two numbers) per inner array holding at
// least two; shorter inner arrays are skipped. None when the value is not such an array.
std::optional<std::vector<QPointF>> pointList(const json &value);
// An array of at least two numbers: the point (first, second).
std::optional<QPointF> pair(const json &value);
// Stops written [r, g, b, location(, alpha)]: the location fourth. Inner arrays of fewer than
// four numbers are skipped; order is kept and nothing is range-tested. None when the value is
// not an array of number arrays.
std::optional<std::vector<GradientStop>> stopsLocationFourth(const json &value);

} // namespace pictavo::OptionReaders
