#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace pictavo {

// One stop of a linear gradient.
struct GradientStop {
    std::vector<double> rgba; // sRGB r, g, b, a; normally four entries
    double loc = 0;           // position along the gradient, nominally 0...1

    bool operator==(const GradientStop &) const = default;

    nlohmann::ordered_json toJson() const;
    // Both keys are required.
    static GradientStop fromJson(const nlohmann::json &value);
};

} // namespace pictavo
