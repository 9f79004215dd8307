#pragma once

#include "video/model/RemovedRanges.h"
#include "video/model/VideoTransition.h"

#include <QImage>
#include <nlohmann/json_fwd.hpp>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

struct TrackTimeline;

// Transitions at the cuts of the base video. A transition's window straddles its cut: half its
// duration before the start of the removed range, half after its end. Each side borrows pictures
// from inside the removed range, so the output gains and loses no time.
namespace VideoTransitionCompositor {

// The exact frame of the base at a source time (the track's frameAccurate), or none.
using FrameFetch = std::function<std::optional<QImage>(double sourceTime)>;

// Where a source time sits in a transition window: the two source times whose pictures blend,
// and the progress from 0 (all outgoing) to 1 (all incoming), linear in time.
struct Window {
    VideoTransitionType type = VideoTransitionType::none;
    double outgoingTime = 0;
    double incomingTime = 0;
    double progress = 0;
};

// The window of the first transition (in list order) that covers `sourceTime`. A transition
// counts only with a type other than none, a duration above 0.01 s and a boundary that indexes
// `removedRanges`. None outside every window or for a time that is no number.
std::optional<Window> window(const std::vector<removedranges::Range> &removedRanges,
                             const std::vector<VideoTransition> &transitions, double sourceTime);

// The blended frame when `sourceTime` lies in a transition window, else none. The two pictures
// are fetched outgoing first, each at its time held to 0 … the timeline's durationSafe; either
// missing gives none.
std::optional<QImage> frameForSourceTime(const TrackTimeline &timeline, const FrameFetch &fetch,
                                         const std::vector<VideoTransition> &transitions,
                                         double sourceTime);

// One blend of `from` (outgoing) into `to` (incoming) at `progress` (held to 0 … 1), as a
// premultiplied ARGB image of `from`'s size; `to` is stretched to that size when it differs.
// None when `from` has no pixels.
std::optional<QImage> compose(const QImage &from, const QImage &to, VideoTransitionType type,
                              double progress);

// A probe for clients that check transitions without looking at pictures: an opaque red 64×64
// outgoing frame blended into a blue one, and the [R, G, B] read at five points ("left" (8, 32),
// "center" (32, 32), "right" (56, 32), "top" (32, 8), "bottom" (32, 56), rows from the top),
// beside "ok", "type" and "progress". A failed blend answers "ok" false with "compose failed".
nlohmann::ordered_json debugSample(VideoTransitionType type, double progress);

} // namespace VideoTransitionCompositor
} // namespace pictavo
