#pragma once

#include "document/MeshPoint.h"

#include "foundation/JsonFwd.h"
#include <vector>

namespace pictavo {

// A mesh gradient: coloured control points blended over a square, optionally turned, scaled,
// swirled and grained.
struct MeshSpec {
    std::vector<MeshPoint> points;
    double sharpness = 5.5;
    double grain = 0;
    double angle = 0;
    double scale = 1;
    double swirl = 0;
    double swirlX = 0.5;
    double swirlY = 0.5;

    bool operator==(const MeshSpec &) const = default;

    // All eight keys, always.
    nlohmann::ordered_json toJson() const;
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // Only "points" is required; the others default as the member initialisers above.
    static MeshSpec fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static MeshSpec fromJson(const D &value);
};

} // namespace pictavo
