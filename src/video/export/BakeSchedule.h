#pragma once

#include "video/model/VideoClip.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

struct TrackTimeline;

// The frames a bake of the edited video writes, in output order: the clips walked at the
// output rate (one frame per 1/fps of source time, a clip's speed not applied), then the tail.
// Plain arithmetic, shared by the movie and the GIF bake.
struct BakeSchedule {
    struct Frame {
        double t = 0;          // source time of the base
        int clip = -1;         // index into `clips`; -1 in the tail
        int segment = -1;      // kept segment of the clip; -1 for a still or the tail
        bool still = false;    // a freeze clip's still
        bool reversed = false; // walked backwards
        bool tail = false;     // after the base: drawn over a transparent frame
    };

    // The clips walked: those passed; none under a hidden base; else one made of the track's
    // trims and removed ranges.
    std::vector<VideoClip> clips;
    std::vector<Frame> frames;
    std::int64_t regularCount = 0; // frames before the tail
    // The frames a movie expects to write (its progress's denominator): max(1, fps × length)
    // per kept segment or still, plus the tail. A segment walked in 1/fps steps may give one
    // more.
    std::int64_t plannedCount = 0;

    // None when `fps` is not a positive number or the schedule would pass a day of output at
    // 30 fps (a trim that is no number or absurdly long would otherwise allocate without end).
    static std::optional<BakeSchedule> make(const TrackTimeline &timeline, bool trackReversed,
                                            const std::vector<VideoClip> &passedClips, double fps);

    // How many frames a run of `seconds` lasts: the whole part of seconds × fps, at least 1.
    static std::int64_t runFrames(double seconds, double fps);
};

} // namespace pictavo
