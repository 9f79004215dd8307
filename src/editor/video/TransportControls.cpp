/*
 * Does the stateless arithmetic of the transport controls: numbers are snapped, formatted or
 * clamped, and a timeline's trims are copied into new clips, so a caller has to store what comes
 * back.
 */
#include "editor/video/TransportControls.h"

#include "video/playback/TrackTimeline.h"

#include <algorithm>
#include <cmath>

namespace pictavo::TransportControls {

namespace {

double held(double value, double lo, double hi, double current) {
    // std::clamp would pass NaN through, so the test comes first; infinities keep `current` too.
    return std::isfinite(value) ? std::clamp(value, lo, hi) : current;
}

} // namespace

double snappedSpeed(double value) {
    if (!std::isfinite(value))
        return 1;
    // 1.25 doubles to 2.5, rounds to 3 and gives 1.5; 0.1 rounds to 0 and is held to 0.5.
    return std::clamp(std::round(value * 2) / 2, 0.5, 5.0); // std::round: halves away from 0
}

QString speedTitle(double speed) {
    return QString::asprintf("%g×", speed);
}

QString speedReadout(double speed) {
    return QString::asprintf("%.1f×", speed);
}

bool speedItemOn(double step, double current) {
    return std::abs(step - current) < 0.01;
}

VideoClip forwardClip(const TrackTimeline &timeline) {
    VideoClip a;
    a.trimIn = timeline.trimIn;
    a.trimOut = timeline.trimOut;
    for (const auto &[from, to] : timeline.removedRanges)
        a.removedRanges.push_back({from, to});
    return a;
}

std::vector<VideoClip> appendingReversed(const TrackTimeline &timeline,
                                         std::vector<VideoClip> clips) {
    const VideoClip a = forwardClip(timeline);
    if (clips.empty())
        clips.push_back(a);
    // An empty list ends up with two clips, forward then reversed; a list that already has clips
    // gains one.
    VideoClip back = a;
    back.reversed = true;
    clips.push_back(std::move(back));
    return clips;
}

double clampedBrightness(double value, double current) {
    return held(value, -1, 1, current);
}

double clampedContrast(double value, double current) {
    return held(value, 0, 2, current);
}

double clampedVolume(double value, double current) {
    return held(value, 0, 2, current);
}

} // namespace pictavo::TransportControls
