#pragma once

#include "video/model/RemovedRanges.h"
#include "video/model/VideoClip.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace pictavo {

// The edit state of a video track that decides its lengths and what source time each output
// instant shows. Plain data and arithmetic: the track's clock, the timeline views and the
// export all read it; only removeRange and rebuildClipTimeline change it.
//
// Single-source mode (fewer than two clips): output time is source time, trimIn … trimOut of
// the source less the removed ranges, then the tail. Clip mode (two or more clips): output time
// runs from 0 over the clip map, one source time for every 1/30 s of output.
struct TrackTimeline {
    static constexpr double framesPerSecond = 30;
    // The clip map stops at 24 hours of output: a huge still or trim would otherwise allocate
    // without bound.
    static constexpr std::size_t maxClipTimelineEntries = 24 * 3600 * 30;

    double duration = 0.01; // length of the source, seconds
    double trimIn = 0;
    double trimOut = 0;
    // Removed source ranges, sorted by start and merged (removeRange keeps them so).
    std::vector<removedranges::Range> removedRanges;
    double tailExtension = 0; // seconds the timeline runs on after trimOut
    bool baseHidden = false;  // only the tail runs
    std::vector<VideoClip> clips;
    // Entry i: the source time shown at output time i / 30. Call rebuildClipTimeline after
    // every change of clips.
    std::vector<double> clipTimeline;

    bool clipMode() const { return clips.size() >= 2; }

    // The length the single-source clock may reach: trimOut plus the tail, and at least the
    // source's duration unless the base is hidden; at least 0.01.
    double durationSafe() const;
    // The output length: the clip map's in clip mode; the tail alone (at least 0.01) when the
    // base is hidden; else the kept length of the trim plus the tail.
    double timelineDuration() const;

    // Cuts a b … a (either order) out of the source. A range of 0.02 s or less, or with a time
    // that is no number, changes nothing. The ranges stay sorted and merged; they are not
    // clipped to the trims.
    void removeRange(double a, double b);

    // The clip map from the clips: stills repeat their time for freezeDuration (at least one
    // entry), other clips sample their kept segments every 1/30 s of source time, backwards in
    // a reversed clip. A clip with a time that is no number adds nothing. Empty with fewer than
    // two clips.
    void rebuildClipTimeline();

    // The source time shown at an output time: the output time itself outside clip mode (or
    // with an empty map), else the map entry nearest t × 30, held to the ends. None for a time
    // that is no number.
    std::optional<double> sourceTime(double outputTime) const;
};

} // namespace pictavo
