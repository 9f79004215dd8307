#pragma once

#include "foundation/JsonFwd.h"
#include <string_view>
#include <vector>

namespace pictavo {

// A colour of the document model: sRGB red, green, blue and alpha, each nominally 0...1. Every
// record stores colours as the four-number list of `rgbaComponents`.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // The light-appearance system red, FF3B30: the stand-in for colours that cannot be
    // represented and for colour lists of the wrong length.
    static Color systemRed();

    // Always four entries; a colour with a non-finite component has no sRGB form and gives the
    // system red.
    std::vector<double> rgbaComponents() const;
    // Exactly four entries give that colour; any other length gives the system red.
    static Color fromRGBA(const std::vector<double> &components);

    // Exact comparison of the four components.
    bool operator==(const Color &) const = default;

    // JSON: the array of `rgbaComponents`.
    nlohmann::ordered_json toJson() const;
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // An array of numbers (anything else fails, naming `key`), turned into a colour by fromRGBA.
    static Color fromJson(const nlohmann::json &value, std::string_view key);
    template <jsonread::DomValue D> static Color fromJson(const D &value, std::string_view key);
};

} // namespace pictavo
