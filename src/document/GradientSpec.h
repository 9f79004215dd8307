#pragma once

#include "document/GradientStop.h"

#include "foundation/JsonFwd.h"
#include <vector>

namespace pictavo {

// A linear gradient: its stops in any order.
struct GradientSpec {
    std::vector<GradientStop> stops;

    bool operator==(const GradientSpec &) const = default;

    nlohmann::ordered_json toJson() const;
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // "stops" is required.
    static GradientSpec fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static GradientSpec fromJson(const D &value);
};

} // namespace pictavo
