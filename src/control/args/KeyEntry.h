#pragma once

#include "canvas/automation/KeyframeOps.h"
#include "document/KeyframeEase.h"
#include "platform/BoundedJson.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// One keyframe entry of a batch: the values to key at `t` and, optionally, the easing of that
// keyframe (a preset, or cubic-Bézier control points whose x1 and x2 lie in 0...1).
struct KeyEntry {
    double t = 0;
    KeyframeOps::KeyValues values; // may be empty when an easing is given
    std::optional<KeyframeEase> ease;
    std::optional<std::vector<double>> easeCP;
};

// The value a JSON text holds; the value itself when it is no text, the text no JSON or JSON
// nested too deep to read.
using BoundedJson::parsedWhenText;
// Sets `key` to `value`, in place when the key is there already, else at the end.
void putKeyValue(KeyframeOps::KeyValues &values, const std::string &key, double value);

// Control points from a "cp" argument: the numbers of an array (true and false count as 1
// and 0, anything else is skipped); none when the value is no array.
std::optional<std::vector<double>> controlPointNumbers(const nlohmann::json &value);

// A list of entries ([{t, params: {...}, key, value, ease, cp}], or that list as JSON text),
// checked whole: the first fault throws MessageError with `label` leading its text ("keys",
// "objects[3].keys"), and nothing is returned partially.
std::vector<KeyEntry> parseKeyEntries(const nlohmann::json *value, const std::string &label);

} // namespace pictavo
