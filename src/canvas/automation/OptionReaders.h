#pragma once

#include "document/Color.h"
#include "document/GradientStop.h"

#include <QPointF>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The lenient readers of request and option dictionaries, shared by the control commands and
// the canvas's automation: an absent or wrongly typed value gives the default (or none), never
// an error; the typed checks before them say what was wrong.
namespace pictavo::OptionReaders {

using json = nlohmann::json;

// The largest magnitude a number may have; beyond it (or not finite) the value is of the wrong
// kind for every reader, so that 1e308 never reaches geometry as an infinite size.
constexpr double numberLimit = 1e9;

// The value under `key` of an object, or null when it is absent (or `options` is no object).
const json *find(const json &options, const char *key);

// --- Single values.
// A JSON number (not a boolean) within ±numberLimit.
std::optional<double> boundedNumber(const json &value);
// A bounded number, where true and false count as 1 and 0.
std::optional<double> numberOrFlag(const json &value);
// Anything the colour parser reads: component arrays, hexadecimal text, basic names.
std::optional<Color> color(const json &value);
// An sRGB colour from an array of at least three numbers [r, g, b(, a)], unclamped; alpha is the
// fourth number when `withAlpha` and there is one, else 1; later elements are ignored. None
// for a shorter array or one holding anything but numbers (booleans included).
std::optional<Color> colorArray(const json *value, bool withAlpha);
// An array of arrays of numbers: one point (first two numbers) per inner array holding at
// least two; shorter inner arrays are skipped. None when the value is not such an array.
std::optional<std::vector<QPointF>> pointList(const json &value);
// An array of at least two numbers: the point (first, second).
std::optional<QPointF> pair(const json &value);
// Stops written [r, g, b, location(, alpha)]: the location fourth. Inner arrays of fewer than
// four numbers are skipped; order is kept and nothing is range-tested. None when the value is
// not an array of number arrays.
std::optional<std::vector<GradientStop>> stopsLocationFourth(const json &value);

// --- Values under a key, with a default.
std::string string(const json &options, const char *key, const std::string &fallback);
// A bounded number (booleans are the wrong kind).
double number(const json &options, const char *key, double fallback);
// A bounded number truncated toward zero.
std::int64_t integer(const json &options, const char *key, std::int64_t fallback);
// Only JSON true and false count.
bool boolean(const json &options, const char *key, bool fallback);
// The reader of numbers that no typed check guards: numberOrFlag of the value, else the default.
double numberCountingFlags(const json &options, const char *key, double fallback);

// --- Values under a key, none when absent or of the wrong kind.
// A bounded number (booleans are the wrong kind).
std::optional<double> optionalNumber(const json &options, const char *key);
// A whole JSON number within the limit; none for a fraction, a string or a boolean.
std::optional<std::int64_t> wholeNumber(const json &options, const char *key);
std::optional<bool> optionalBoolean(const json &options, const char *key);
std::optional<std::string> optionalString(const json &options, const char *key);
// numberOrFlag of the value.
std::optional<double> optionalNumberOrFlag(const json &options, const char *key);
// numberOrFlag of the value truncated toward zero.
std::optional<std::int64_t> optionalIntegerOrFlag(const json &options, const char *key);
std::optional<Color> color(const json &options, const char *key);

} // namespace pictavo::OptionReaders
