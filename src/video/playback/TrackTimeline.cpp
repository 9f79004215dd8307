#include "video/playback/TrackTimeline.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// Samples closer than this to a segment's far end belong to the next segment.
constexpr double sampleEpsilon = 0.000001;

bool finite(double v) {
    return std::isfinite(v);
}

} // namespace

double TrackTimeline::durationSafe() const {
    const double end = trimOut + std::max(tailExtension, 0.0);
    return std::max(baseHidden ? end : std::max(duration, end), 0.01);
}

double TrackTimeline::timelineDuration() const {
    if (clipMode())
        return double(clipTimeline.size()) / framesPerSecond;
    const double tail = std::max(tailExtension, 0.0);
    if (baseHidden)
        return std::max(tail, 0.01);
    return removedranges::keptLength(trimIn, trimOut, removedRanges) + tail;
}

void TrackTimeline::removeRange(double a, double b) {
    if (!finite(a) || !finite(b))
        return;
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (hi - lo <= 0.02)
        return;
    auto ranges = removedRanges;
    ranges.emplace_back(lo, hi);
    removedRanges = removedranges::merged(std::move(ranges));
}

void TrackTimeline::rebuildClipTimeline() {
    std::vector<double> map;
    if (clipMode()) {
        const auto full = [&] { return map.size() >= maxClipTimelineEntries; };
        for (const VideoClip &clip : clips) {
            if (full())
                break;
            if (clip.freeze) {
                if (!finite(*clip.freeze) || !finite(clip.freezeDuration))
                    continue;
                // Held to the cap before converting, so a huge still cannot overflow the count.
                const double n = std::clamp(std::floor(clip.freezeDuration * framesPerSecond), 1.0,
                                            double(maxClipTimelineEntries - map.size()));
                map.insert(map.end(), std::size_t(n), *clip.freeze);
                continue;
            }
            if (!finite(clip.trimIn) || !finite(clip.trimOut))
                continue;
            auto segments = clip.keptSegments();
            if (clip.reversed)
                std::reverse(segments.begin(), segments.end());
            for (const auto &[s, e] : segments) {
                // Each sample from the segment's end point and its index, so 1/30 s steps do not
                // gather rounding over a long segment.
                for (std::size_t k = 0; !full(); ++k) {
                    const double step = double(k) / framesPerSecond;
                    const double t = clip.reversed ? e - step : s + step;
                    if (clip.reversed ? !(t > s + sampleEpsilon) : !(t < e - sampleEpsilon))
                        break;
                    map.push_back(t);
                }
            }
        }
    }
    clipTimeline = std::move(map);
}

std::optional<double> TrackTimeline::sourceTime(double outputTime) const {
    if (!finite(outputTime))
        return std::nullopt;
    if (!clipMode() || clipTimeline.empty())
        return outputTime;
    const double last = double(clipTimeline.size() - 1);
    const double i = std::clamp(std::round(outputTime * framesPerSecond), 0.0, last);
    return clipTimeline[std::size_t(i)];
}

} // namespace pictavo
