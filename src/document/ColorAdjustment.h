#pragma once

#include "foundation/JsonFwd.h"
#include <vector>

namespace pictavo {

// Colour adjustment of an image: brightness, contrast, saturation, temperature and a tone curve.
// The default value is neutral (no adjustment at all).
struct ColorAdjustment {
    double brightness = 0;
    double contrast = 1;
    double saturation = 1;
    double temperature = 0;
    std::vector<std::vector<double>> curve; // [x, y] control points; empty = no curve

    bool operator==(const ColorAdjustment &) const = default;
    bool isNeutral() const { return *this == ColorAdjustment{}; }

    // All five keys, always.
    nlohmann::ordered_json toJson() const;
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // An absent key reads as neutral; a wrong type throws; curve entries of any length pass.
    static ColorAdjustment fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static ColorAdjustment fromJson(const D &value);
};

} // namespace pictavo
