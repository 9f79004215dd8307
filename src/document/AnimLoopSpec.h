#pragma once

#include "foundation/JsonFwd.h"

namespace pictavo {

// Loop of an annotation's keyframe animation.
struct AnimLoopSpec {
    double period = 0;      // seconds per cycle
    double count = 0;       // cycles, may be fractional; 0 or less = endless
    bool alternate = false; // the second, fourth, ... cycles run backwards
    double delay = 0;       // seconds from animTIn to the first cycle

    bool operator==(const AnimLoopSpec &) const = default;

    nlohmann::ordered_json toJson() const;
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // All four keys are required.
    static AnimLoopSpec fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static AnimLoopSpec fromJson(const D &value);
};

} // namespace pictavo
