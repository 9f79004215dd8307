#pragma once

#include "foundation/JsonFwd.h"
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

// One stretch of a text with its own style; an absent field inherits the annotation's base style.
struct TextStyleRun {
    std::int64_t length = 0; // UTF-16 code units
    std::optional<double> fontSize;
    std::optional<std::vector<double>> color; // sRGB r, g, b, a
    std::optional<double> weight;
    std::optional<bool> italic;

    bool operator==(const TextStyleRun &) const = default;

    nlohmann::ordered_json toJson() const;
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // "length" is required; the other four keys are optional.
    static TextStyleRun fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static TextStyleRun fromJson(const D &value);
};

} // namespace pictavo
