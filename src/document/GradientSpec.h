#pragma once

#include "document/GradientStop.h"

#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace pictavo {

// A linear gradient: its stops in any order.
struct GradientSpec {
    std::vector<GradientStop> stops;

    bool operator==(const GradientSpec &) const = default;

    nlohmann::ordered_json toJson() const;
    // "stops" is required.
    static GradientSpec fromJson(const nlohmann::json &value);
};

} // namespace pictavo
