#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace pictavo {

// One clip cut from the base video. Times are base source seconds.
struct VideoClip {
    double trimIn = 0;
    double trimOut = 0;
    std::vector<std::vector<double>> removedRanges; // [start, end] cut out of this clip
    bool reversed = false;
    double speed = 1;
    // Present: the clip is a still holding the base frame at this source time.
    std::optional<double> freeze;
    double freezeDuration = 1; // seconds a still lasts

    bool operator==(const VideoClip &) const = default;

    bool isStill() const { return freeze.has_value(); }

    // The source segments between trimIn and trimOut that survive the removed ranges, ascending
    // by start. Only ranges of exactly two numbers count, clipped to the trim; a segment of a
    // microsecond or less is left out. Never empty: a clip whose ranges cover all of its trim
    // keeps the whole trim, and an empty trim keeps 0.01 s.
    std::vector<std::pair<double, double>> keptSegments() const;

    // "trimIn" and "trimOut" always, the rest only when they differ from the defaults (freeze
    // when present). Throws EncodeError for a non-finite number.
    nlohmann::ordered_json toJson() const;
    // Every key optional; a present key of the wrong type throws DecodeError naming it.
    static VideoClip fromJson(const nlohmann::json &value);
};

} // namespace pictavo
