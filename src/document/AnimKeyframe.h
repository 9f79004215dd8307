#pragma once

#include "document/KeyframeEase.h"

#include "foundation/JsonFwd.h"
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// One keyframe of an annotation's animation. `t` is on the same clock as the annotation's
// `animTIn` (absolute seconds); (`cx`, `cy`) is the centre of the annotation's box.
struct AnimKeyframe {
    double t = 0;
    double cx = 0;
    double cy = 0;
    double rotation = 0;
    double yaw = 0;
    double pitch = 0;
    double opacity = 1;
    double scale = 1;
    std::map<std::string, double> params; // values of animatable parameters by name
    KeyframeEase ease = KeyframeEase::linear;
    // Cubic Bézier x1, y1, x2, y2 of the segment beginning here; wins over `ease` when it holds
    // exactly four values.
    std::optional<std::vector<double>> easeCP;

    bool operator==(const AnimKeyframe &) const = default;

    // Maps a segment fraction through this keyframe's easing (the fraction is clamped to 0...1).
    double shapedTime(double fraction) const;

    nlohmann::ordered_json toJson() const;
    void writeJson(jsonwrite::TextWriter &w) const; // the same text toJson().dump() gives
    // "t", "cx" and "cy" are required; an "ease" outside 0...3 fails.
    static AnimKeyframe fromJson(const nlohmann::json &value);
    template <jsonread::DomValue D> static AnimKeyframe fromJson(const D &value);
};

} // namespace pictavo
