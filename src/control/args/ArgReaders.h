#pragma once

#include "canvas/automation/OptionReaders.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo::ArgReaders {

using json = nlohmann::json;

// The largest magnitude any numeric argument may have. Beyond it a number is the wrong kind
// for every reader, so that 1e308 never reaches layout as an infinite size.
constexpr double numberLimit = OptionReaders::numberLimit;

// A JSON number (not a boolean) within ±numberLimit, as a double.
std::optional<double> boundedNumber(const json &value);

// The value under `key` of an object request, or null when the key is absent.
const json *find(const json &request, const char *key);

// Lenient readers: a missing or wrongly typed value gives the default.
std::string string(const json &request, const char *key, const std::string &fallback);
double number(const json &request, const char *key, double fallback);
// Truncated toward zero.
std::int64_t integer(const json &request, const char *key, std::int64_t fallback);
// A present number; none for another kind or an absent key.
std::optional<double> optionalNumber(const json &request, const char *key);
// An sRGB colour from an array of at least three numbers [r, g, b(, a)], unclamped; alpha is the
// fourth number when `withAlpha` and there is one, else 1; later elements are ignored. None
// for a shorter array or one holding anything but numbers.
std::optional<Color> colorArray(const json *value, bool withAlpha);
// Only JSON true and false count.
bool boolean(const json &request, const char *key, bool fallback);
// A whole JSON number within the limit under `key`; none for anything else (a fraction, a
// string, a boolean).
std::optional<std::int64_t> wholeNumber(const json &request, const char *key);
// A bounded number, where true and false count as 1 and 0.
std::optional<double> numberOrFlag(const json &value);
// The reader of numbers that no typed check guards: numberOrFlag of the value under `key`, else
// the default.
double numberCountingFlags(const json &request, const char *key, double fallback);

} // namespace pictavo::ArgReaders
