/*
 * Runs a GPU playback of the movie objects alongside the editor's track, which it reads and writes
 * only through the hooks. update() decides from the play state whether a playback should exist,
 * and step() drives the existing one each frame: it checks the clips, syncs them to the output
 * time and, while playing, hands over to alignClock(). The hold and the anchored flag carry the
 * alignment from frame to frame, and both are cleared whenever the playback goes, so each new one
 * starts by waiting for its clock.
 */
#include "editor/video/GPUPlaybackControl.h"

#include "document/Annotation.h"
#include "editor/document/VideoObjectChecks.h"
#include "video/playback/HostClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo {

namespace {

// The checks the running playback repeats each frame: all but the file's presence.
bool stillQualifies(const Annotation &a) {
    return !VideoObjectChecks::gpuIneligibilityReason(a, false);
}

} // namespace

GPUPlaybackControl::GPUPlaybackControl(Hooks hooks, Clock clock)
    : hooks_(std::move(hooks)), clock_(std::move(clock)) {}

// Tears the playback down before releasing it; unlike teardown(), no hook is called here.
GPUPlaybackControl::~GPUPlaybackControl() {
    if (playback_)
        playback_->teardown();
}

// Host seconds, or the injected clock when one was given. Holds are timed with it because the
// track's own time stands still during a hold.
double GPUPlaybackControl::now() const {
    return clock_ ? clock_() : hostSeconds();
}

double GPUPlaybackControl::clamp(const TrackState &track, double x) const {
    // The end is the later of the trimmed end with its tail and the timeline's duration: trimOut
    // 10, tail 2 and duration 11 allow 0 to 12. A negative tail counts as 0.
    const double end = std::max(track.trimOut + std::max(track.tail, 0.0), track.timelineDuration);
    return std::min(std::max(x, 0.0), end);
}

std::optional<QString> GPUPlaybackControl::sessionBlock() const {
    // Without a track hook the answer is "noTrack", while an unset transitions or annotations hook
    // simply blocks nothing.
    const std::optional<TrackState> track = hooks_.track ? hooks_.track() : std::nullopt;
    if (!track)
        return QStringLiteral("noTrack");
    if (!track->baseHidden)
        return QStringLiteral("baseVisible");
    if (track->clips >= 2)
        return QStringLiteral("multiClip");
    if (track->reversed)
        return QStringLiteral("reversed");
    if (hooks_.hasTransitions && hooks_.hasTransitions())
        return QStringLiteral("transitions");
    if (const auto *list = hooks_.annotations ? hooks_.annotations() : nullptr)
        for (const Annotation &a : *list)
            if (a.tool == Tool::spotlight && !a.timelineHidden)
                return QStringLiteral("spotlight");
    return std::nullopt;
}

std::vector<GPUPlaybackControl::Clip>
GPUPlaybackControl::clipsFor(const std::vector<Annotation> &annotations) {
    std::vector<Clip> clips;
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const Annotation &a = annotations[i];
        if (a.videoObjectPath.isEmpty() || a.videoSrcIn < 0 ||
            VideoObjectChecks::gpuIneligibilityReason(a, true))
            continue;
        Clip c;
        // The position in the annotation list, not among the clips: step() uses it to find the
        // annotation again.
        c.index = int(i);
        c.path = a.videoObjectPath;
        c.srcIn = a.videoSrcIn;
        c.srcOut = a.videoSrcOut;
        c.tIn = a.animTIn;
        // A negative out time means no end, so the clip gets the largest double.
        c.tOut = a.animTOut < 0 ? std::numeric_limits<double>::max() : a.animTOut;
        c.opacity = a.opacity;
        clips.push_back(std::move(c));
    }
    return clips;
}

void GPUPlaybackControl::update(bool force) {
    const std::optional<TrackState> track = hooks_.track ? hooks_.track() : std::nullopt;
    const bool playing = track && track->playing;
    if (hooks_.setLinkActive)
        hooks_.setLinkActive(playing);
    // A forced update while playing tears down here and goes on to the build below; when paused,
    // both paths return before it.
    if (!playing || force) {
        if (!playback_) {
            if (!playing)
                return;
        } else {
            if (!playing) {
                // Taken before the teardown, while the playback can still answer, and only on
                // pause: a forced rebuild leaves the track's time alone.
                const std::optional<double> snap = playback_->pauseAndSnapshot();
                // A snapshot a second or more from the track is dropped: with the track at 4.0,
                // 4.6 is carried back and 5.0 is not. Without a track, a finite one still reaches
                // the video time.
                if (snap && std::isfinite(*snap) &&
                    (!track || std::abs(*snap - track->currentTime) < snapshotLimit)) {
                    if (track && hooks_.setTrackTime)
                        hooks_.setTrackTime(clamp(*track, *snap));
                    if (hooks_.setVideoTime)
                        hooks_.setVideoTime(*snap);
                }
            }
            hold_.reset();
            playback_->teardown();
            playback_.reset();
            anchored_ = false;
            if (hooks_.forgetShownTimes)
                hooks_.forgetShownTimes();
            if (track && hooks_.refreshObjects) {
                // Read again because setTrackTime above may just have moved the track.
                const std::optional<TrackState> after = hooks_.track();
                hooks_.refreshObjects(after ? after->currentTime : track->currentTime);
            }
            if (!playing)
                return;
        }
    }
    if (!playback_) {
        anchored_ = false;
        // Asked only when there is no playback, so a block that appears during play takes effect
        // at the next forced update or restart.
        if (sessionBlock())
            return;
        const auto *list = hooks_.annotations ? hooks_.annotations() : nullptr;
        if (!list || !hooks_.build)
            return;
        std::vector<Clip> clips = clipsFor(*list);
        if (clips.empty())
            return;
        playback_ = hooks_.build(std::move(clips), *list);
    }
}

void GPUPlaybackControl::teardown() {
    hold_.reset();
    if (playback_)
        playback_->teardown();
    playback_.reset();
    anchored_ = false;
    if (hooks_.forgetShownTimes)
        hooks_.forgetShownTimes();
}

void GPUPlaybackControl::step(double t) {
    if (!playback_)
        return;
    const std::optional<TrackState> track = hooks_.track ? hooks_.track() : std::nullopt;
    if (!track)
        return;
    const auto *list = hooks_.annotations ? hooks_.annotations() : nullptr;
    // The list may have shrunk or changed since the build, so each index is checked before use.
    // update(true) replaces or drops the playback, hence the immediate return.
    for (int index : playback_->clipIndices())
        if (!list || index < 0 || std::size_t(index) >= list->size() ||
            !stillQualifies((*list)[std::size_t(index)])) {
            update(true);
            return;
        }
    playback_->sync(t, track->rate, track->playing);
    if (playback_->needsRebuild()) {
        update(true);
        return;
    }
    if (!track->playing)
        return;
    alignClock(*track, t);
}

void GPUPlaybackControl::holdAt(const TrackState &track, double t) {
    // The first call fixes the held time and its start; later calls keep writing that same time. A
    // hold at 2.0 begun at host second 100 pins the track to 2.0 until 101.5.
    if (!hold_)
        hold_ = std::make_pair(t, now());
    if (now() - hold_->second < holdLimit) {
        if (hooks_.setTrackTime)
            hooks_.setTrackTime(clamp(track, hold_->first));
    } else {
        // The GPU clock never came: the alignment is given up rather than freezing the playhead.
        hold_.reset();
        // Counting as anchored stops alignClock() from starting another hold; a clock that appears
        // later is met by the drift correction instead.
        anchored_ = true;
    }
}

void GPUPlaybackControl::alignClock(const TrackState &track, double t) {
    const std::optional<double> g = playback_->clockTime();
    if (!g) {
        if (anchored_) {
            hold_.reset();
            return;
        }
        // Without a clock, the track waits only if a hold is already running or the master clip is
        // still starting; otherwise it runs freely.
        if (hold_ || playback_->clockPending())
            holdAt(track, t);
        return;
    }
    if (anchored_) {
        hold_.reset();
        // With t at 10, a clock of 10.006 is left alone, 10.02 moves the track to 10.004, and 10.6
        // sets it to 10.6 at once.
        const double d = std::abs(*g - t);
        if (d > jumpAbove) {
            if (hooks_.setTrackTime)
                hooks_.setTrackTime(clamp(track, *g));
            ++corrections_;
        } else if (d > slewAbove) {
            if (hooks_.setTrackTime)
                hooks_.setTrackTime(clamp(track, t + std::clamp(*g - t, -slewStep, slewStep)));
        }
        return;
    }
    const double h = hold_ ? hold_->first : t;
    // The first alignment waits until the clock reaches the held time, less the margin: held at
    // 2.0, a clock of 1.996 is accepted and one of 1.9 keeps holding. A clock ahead by any amount
    // is accepted.
    if (h <= *g + catchUpMargin) {
        if (hooks_.setTrackTime)
            hooks_.setTrackTime(clamp(track, *g));
        anchored_ = true;
        hold_.reset();
        // Counts first alignments and jumps; slews are not counted.
        ++corrections_;
        return;
    }
    holdAt(track, t);
}

nlohmann::json GPUPlaybackControl::debugInfo() const {
    using nlohmann::json;
    json info = json::object();
    info["active"] = bool(playback_);
    info["engaged"] = playback_ && playback_->engaged();
    info["clockPending"] = playback_ && playback_->clockPending();
    info["holdActive"] = bool(hold_);
    std::vector<std::int64_t> gpu =
        hooks_.gpuClipIndices ? hooks_.gpuClipIndices() : std::vector<std::int64_t>{};
    std::sort(gpu.begin(), gpu.end());
    info["gpuClips"] = gpu;
    const std::optional<QString> block = sessionBlock();
    info["sessionBlock"] = (block ? *block : QStringLiteral("none")).toStdString();
    json eligibility = json::object();
    if (const auto *list = hooks_.annotations ? hooks_.annotations() : nullptr)
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Annotation &a = (*list)[i];
            if (a.videoObjectPath.isEmpty() || a.videoSrcIn < 0)
                continue;
            const auto reason = VideoObjectChecks::gpuIneligibilityReason(a, true);
            // Keyed by annotation index, with the reason for refusal or "ok"; the file's presence
            // is checked here too.
            eligibility[std::to_string(i)] = reason ? reason->toStdString() : "ok";
        }
    info["clipEligibility"] = eligibility;
    info["clockCorrections"] = corrections_;
    info["seeks"] = playback_ ? playback_->seekCount() : 0;
    const std::optional<TrackState> track = hooks_.track ? hooks_.track() : std::nullopt;
    info["items"] =
        playback_ ? playback_->debugItems(track ? track->currentTime : 0) : json::array();
    return info;
}

} // namespace pictavo
