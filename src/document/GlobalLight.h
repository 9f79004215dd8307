#pragma once

#include "foundation/JsonFwd.h"

namespace pictavo {

// The canvas-wide light that shadow layers may follow. Holders start with it off, at 90 degrees
// and distance 8.
struct GlobalLight {
    bool enabled = false;
    double angleDeg = 90;
    double distance = 8;

    bool operator==(const GlobalLight &) const = default;

    nlohmann::ordered_json toJson() const;
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // All three keys are required.
    static GlobalLight fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static GlobalLight fromJson(const D &value);
};

} // namespace pictavo
