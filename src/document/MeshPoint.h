#pragma once

#include <nlohmann/json_fwd.hpp>

namespace pictavo {

// One control point of a mesh gradient: position in the unit square and an opaque colour.
struct MeshPoint {
    double x = 0;
    double y = 0;
    double r = 0;
    double g = 0;
    double b = 0;

    bool operator==(const MeshPoint &) const = default;

    nlohmann::ordered_json toJson() const;
    // All five keys are required.
    static MeshPoint fromJson(const nlohmann::json &value);
};

} // namespace pictavo
