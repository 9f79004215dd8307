#pragma once

#include <QPointF>
#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace pictavo {

// One further subpath of a shape edited as a vector path.
struct VectorSubpath {
    std::vector<QPointF> anchors;
    std::vector<QPointF> tangents;   // outgoing tangent of each anchor
    std::vector<QPointF> tangentsIn; // incoming tangents; empty = none stored
    bool closed = true;

    // Exact comparison, element by element.
    bool operator==(const VectorSubpath &o) const;

    nlohmann::ordered_json toJson() const;
    // Every key optional: missing lists are empty, a missing "closed" is true.
    static VectorSubpath fromJson(const nlohmann::json &value);
};

} // namespace pictavo
