#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// Places transcript segments, timed against the source media, on an edited timeline made of
// clips of that source: each segment is cut to every clip it overlaps, and a partly covered
// segment gets its text rebuilt from the word runs inside the clip. Times are seconds; texts
// are UTF-8.
struct TranscriptMapping {
    struct Clip {
        std::int64_t index = 0; // the caller's identifier, copied to the output
        double srcIn = 0;       // used part of the source, start and end
        double srcOut = 0;
        double tIn = 0; // timeline time at which srcIn plays
    };

    // A word-level piece of text with its source time span.
    struct Run {
        double t0 = 0;
        double t1 = 0;
        std::string text;
    };

    // A transcript segment in source time.
    struct Seg {
        double t0 = 0;
        double t1 = 0;
        std::string text;
        std::optional<double> conf;
    };

    // One piece of a segment placed on the timeline.
    struct Mapped {
        double t0 = 0;
        double t1 = 0;
        std::string text;
        std::optional<double> conf;
        std::int64_t sourceSegmentIndex = 0;
        double sourceT0 = 0; // the overlap of segment and clip, in source time
        double sourceT1 = 0;
        std::int64_t clipIndex = 0;
        bool clipped = false; // only part of the segment
        friend bool operator==(const Mapped &, const Mapped &) = default;
    };

    struct Result {
        std::vector<Mapped> mapped; // ordered by t0, ties in production order
        std::int64_t unmapped = 0;  // segments no clip placed
    };

    static Result map(const std::vector<Seg> &segments, const std::vector<Run> &runs,
                      const std::vector<Clip> &clips, double eps);
};

} // namespace pictavo
