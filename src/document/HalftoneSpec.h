#pragma once

#include "foundation/JsonFwd.h"
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

// Halftone stylize settings of the screenshot card.
struct HalftoneSpec {
    bool on = false;
    std::int64_t style = 0; // 0 dot, 1 line, 2 circular, 3 hatched, 4 CMYK
    double dotSize = 8;
    double angle = 0;
    double sharpness = 0.7;
    std::int64_t colorMode = 0; // 0 mono, 1 duotone, 2 CMYK colour
    std::optional<std::vector<double>> fg;
    std::optional<std::vector<double>> bg;
    std::int64_t fade = 0;
    double fadeAngle = 90;
    bool fadeInvert = false;

    bool operator==(const HalftoneSpec &) const = default;

    nlohmann::ordered_json toJson() const;
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // Every key but "fg" and "bg" is required.
    static HalftoneSpec fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static HalftoneSpec fromJson(const D &value);
};

} // namespace pictavo
