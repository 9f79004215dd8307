#pragma once

#include "video/gpu/GPUClipSync.h"

#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace pictavo {

struct Annotation;

// When video mode hands its movie objects to the GPU clip playback, and how the track's clock
// follows the playback's: built when playback starts and the session allows it, rebuilt while
// playing when an object stops qualifying, carried back into the track and torn down on pause.
// While it plays, the track's clock is aligned to the master clip's: held while that clock has
// not started or lags (for at most 1.5 s), then set once, and afterwards slewed by at most
// 0.004 s a frame, jumping only above 0.5 s. Main thread only.
class GPUPlaybackControl {
public:
    using Clip = GPUClipSync::Clip;
    using Clock = std::function<double()>; // host seconds

    // What the control needs of a GPU clip playback (GPUClipPlayback in the program).
    class Playback {
    public:
        virtual ~Playback() = default;
        virtual void sync(double outT, double rate, bool playing) = 0;
        virtual std::optional<double> clockTime() const = 0;
        virtual std::optional<double> timebaseTime(double hostTime) const = 0;
        virtual std::optional<double> pauseAndSnapshot() = 0;
        virtual bool needsRebuild() const = 0;
        virtual bool engaged() const = 0;
        // The master clip is active but has not both settled its last seek and advanced.
        virtual bool clockPending() const = 0;
        virtual int seekCount() const = 0;
        virtual std::vector<int> clipIndices() const = 0;
        virtual nlohmann::json debugItems(double outT) const = 0;
        virtual void teardown() = 0;
    };

    // The track as the control reads it.
    struct TrackState {
        double currentTime = 0;
        bool playing = false;
        double rate = 1;
        double trimOut = 0;
        double tail = 0;
        double timelineDuration = 0;
        bool baseHidden = false;
        std::size_t clips = 0;
        bool reversed = false;
    };
    struct Hooks {
        std::function<std::optional<TrackState>()> track; // none outside video mode
        std::function<void(double)> setTrackTime;
        std::function<const std::vector<Annotation> *()> annotations;
        std::function<bool()> hasTransitions;
        // A playback of `clips`, grading each from the annotations as they were at the build;
        // none when it cannot be made.
        std::function<std::unique_ptr<Playback>(std::vector<Clip> clips,
                                                std::vector<Annotation> gradeSource)>
            build;
        std::function<void(bool playing)> setLinkActive;
        // The per-frame drawing takes the objects back at time t (and redraws).
        std::function<void(double t)> refreshObjects;
        std::function<void(double t)> setVideoTime;
        // The objects' last shown source times are forgotten.
        std::function<void()> forgetShownTimes;
        std::function<std::vector<std::int64_t>()> gpuClipIndices;
    };

    static constexpr double holdLimit = 1.5;
    static constexpr double jumpAbove = 0.5;
    static constexpr double slewAbove = 0.008;
    static constexpr double slewStep = 0.004;
    static constexpr double catchUpMargin = 0.005;
    static constexpr double snapshotLimit = 1.0;

    explicit GPUPlaybackControl(Hooks hooks, Clock clock = {});
    ~GPUPlaybackControl();

    // Builds, keeps, rebuilds or tears down the playback for the play state; also starts or
    // stops the playhead's display link.
    void update(bool force);
    // The GPU step of the frame callback at output time t.
    void step(double t);
    // Leaving video mode: the playback goes without carrying its time back.
    void teardown();

    // The first session condition that fails ("noTrack", "baseVisible", "multiClip",
    // "reversed", "transitions", "spotlight"), none when the session may use the GPU.
    std::optional<QString> sessionBlock() const;
    // The clips of the qualifying movie objects, in index order.
    static std::vector<Clip> clipsFor(const std::vector<Annotation> &annotations);
    // The GPU diagnostic of the control server.
    nlohmann::json debugInfo() const;

    Playback *playback() const { return playback_.get(); }
    bool anchored() const { return anchored_; }
    const std::optional<std::pair<double, double>> &hold() const { return hold_; }
    int corrections() const { return corrections_; }

private:
    double now() const;
    double clamp(const TrackState &track, double x) const;
    void holdAt(const TrackState &track, double t);
    void alignClock(const TrackState &track, double t);

    Hooks hooks_;
    Clock clock_;
    std::unique_ptr<Playback> playback_;
    bool anchored_ = false;
    std::optional<std::pair<double, double>> hold_; // (held time, since)
    int corrections_ = 0;                           // never reset
};

} // namespace pictavo
