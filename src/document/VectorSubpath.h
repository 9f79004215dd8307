#pragma once

#include "foundation/JsonFwd.h"
#include <QPointF>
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
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // Every key optional: missing lists are empty, a missing "closed" is true.
    static VectorSubpath fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static VectorSubpath fromJson(const D &value);
};

} // namespace pictavo
