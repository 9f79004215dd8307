#pragma once

#include "foundation/JsonFwd.h"
#include <vector>

namespace pictavo {

// One stop of a linear gradient.
struct GradientStop {
    std::vector<double> rgba; // sRGB r, g, b, a; normally four entries
    double loc = 0;           // position along the gradient, nominally 0...1

    bool operator==(const GradientStop &) const = default;

    nlohmann::ordered_json toJson() const;
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // Both keys are required.
    static GradientStop fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static GradientStop fromJson(const D &value);
};

} // namespace pictavo
