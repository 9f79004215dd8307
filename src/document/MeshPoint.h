#pragma once

#include "foundation/JsonFwd.h"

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
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // All five keys are required.
    static MeshPoint fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static MeshPoint fromJson(const D &value);
};

} // namespace pictavo
