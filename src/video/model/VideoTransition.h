#pragma once

#include "video/model/VideoTransitionType.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace pictavo {

// A transition at one cut of the base: the cut joining the start of removed range `boundary`
// (the project's removedRanges sorted by start) to its end. It covers half of `duration` before
// the cut and half after it.
struct VideoTransition {
    std::int64_t boundary = 0;
    VideoTransitionType type = VideoTransitionType::none;
    double duration = 0; // seconds

    bool operator==(const VideoTransition &) const = default;

    // All three keys; `type` as its raw value. Throws EncodeError for a non-finite duration.
    nlohmann::ordered_json toJson() const;
    // All three keys are required and typed strictly (a fractional boundary fails); DecodeError
    // names the key. A `type` must be one of the raw values exactly: any other text ("Fade",
    // a kind this build does not know) fails the transition, and with it the document, as a
    // wrong type would.
    static VideoTransition fromJson(const nlohmann::json &value);
};

} // namespace pictavo
