/*
 * Lays out the output frames of a bake before anything is drawn. make() settles the list of clips,
 * walks each one's still or kept segments at the output rate, appends the tail and gives nothing
 * once the growing list passes the limit. runFrames() sizes the stills and the tail and supplies
 * the planned count, while a segment's walk stops by its own time test, so the planned and the
 * real totals may differ.
 */
#include "video/export/BakeSchedule.h"

#include "video/playback/TrackTimeline.h"

#include <cmath>

namespace pictavo {

namespace {

// Times this close to a segment's end count as past it: repeated steps of 1/fps drift by less.
constexpr double edge = 0.000001;
// A tail of this many seconds or less adds no frames; without the check runFrames() would still
// give it one.
constexpr double shortestTail = 0.01;

} // namespace

std::int64_t BakeSchedule::runFrames(double seconds, double fps) {
    const double n = std::trunc(seconds * fps);
    // The negated test also catches NaN, which must not reach the integer cast.
    if (!(n >= 1))
        return 1;
    // Held at one past the limit: the cast stays in range for huge lengths, and make() still sees
    // n > limit.
    return n > double(TrackTimeline::maxClipTimelineEntries) + 1
               ? std::int64_t(TrackTimeline::maxClipTimelineEntries) + 1
               : std::int64_t(n);
}

std::optional<BakeSchedule> BakeSchedule::make(const TrackTimeline &timeline, bool trackReversed,
                                               const std::vector<VideoClip> &passedClips,
                                               double fps) {
    if (!(fps > 0) || !std::isfinite(fps))
        return std::nullopt;
    const auto limit = std::int64_t(TrackTimeline::maxClipTimelineEntries);
    BakeSchedule s;
    if (!passedClips.empty()) {
        s.clips = passedClips;
    } else if (!timeline.baseHidden) {
        VideoClip base;
        base.trimIn = timeline.trimIn;
        base.trimOut = timeline.trimOut;
        for (const auto &[a, b] : timeline.removedRanges)
            base.removedRanges.push_back({a, b});
        base.reversed = trackReversed;
        s.clips.push_back(std::move(base));
    }
    const double step = 1 / fps;
    const auto full = [&] { return std::int64_t(s.frames.size()) > limit; };
    for (int c = 0; c < int(s.clips.size()); ++c) {
        const VideoClip &clip = s.clips[std::size_t(c)];
        if (clip.freeze) {
            if (!std::isfinite(*clip.freeze))
                return std::nullopt;
            const std::int64_t n = runFrames(clip.freezeDuration, fps);
            if (n > limit)
                return std::nullopt;
            s.plannedCount += n;
            s.frames.insert(s.frames.end(), std::size_t(n),
                            Frame{.t = *clip.freeze, .clip = c, .still = true});
            if (full())
                return std::nullopt;
            continue;
        }
        const auto segments = clip.keptSegments();
        for (int k = 0; k < int(segments.size()); ++k) {
            const int seg = clip.reversed ? int(segments.size()) - 1 - k : k;
            const auto [start, end] = segments[std::size_t(seg)];
            // Checked before the walk, since an infinite bound would keep the loops below from
            // ending.
            if (!std::isfinite(start) || !std::isfinite(end) || (end - start) * fps > double(limit))
                return std::nullopt;
            s.plannedCount += runFrames(end - start, fps);
            const Frame f{.clip = c, .segment = seg, .reversed = clip.reversed};
            if (clip.reversed) {
                // Starts at the end and leaves out the start: 0 to 1 s at 4 fps gives 1, 0.75, 0.5
                // and 0.25, where the forward walk gives 0, 0.25, 0.5 and 0.75.
                for (double t = end; t > start + edge; t -= step) {
                    s.frames.push_back(f);
                    s.frames.back().t = t;
                }
            } else {
                for (double t = start; t < end - edge; t += step) {
                    s.frames.push_back(f);
                    s.frames.back().t = t;
                }
            }
            if (full())
                return std::nullopt;
        }
    }
    s.regularCount = std::int64_t(s.frames.size());
    // The tail runs on after a single stretch of the base played forwards.
    const double tail = passedClips.size() > 1 || trackReversed ? 0 : timeline.tailExtension;
    if (tail > shortestTail) {
        const std::int64_t n = runFrames(tail, fps);
        if (n > limit)
            return std::nullopt;
        s.plannedCount += n;
        for (std::int64_t j = 0; j < n; ++j)
            s.frames.push_back(Frame{.t = timeline.trimOut + double(j) / fps, .tail = true});
        if (full())
            return std::nullopt;
    }
    return s;
}

} // namespace pictavo
