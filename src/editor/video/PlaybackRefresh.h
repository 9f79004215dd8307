#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

class QTimer;

namespace pictavo {

struct TrackTimeline;

// Where the playhead and the timecode go: the video bar's timeline, minimap and timecode label.
// Video mode sets it in one place; an empty member draws nothing.
struct PlayheadSink {
    std::function<void(double t)> playhead; // the timeline's and the minimap's playheads
    std::function<void(double seconds)> minimapDuration;
    // The time and the total, each formatted as timecodeText.
    std::function<void(const QString &time, const QString &total)> timecode;
};

// The playhead between the track's frames. While the track plays, a display link (a precise
// timer at the screen's refresh interval) moves the playhead once per display frame: from the
// GPU playback's timebase when it answers, bridged from its last answer for a short while when
// it stops answering, held while the GPU clock aligns, and otherwise extrapolated from an anchor
// that follows the track's own clock. The 30 Hz frame callback then leaves the playhead and the
// timecode to the link. Also the small pure pieces of the frame refresh. Main thread only.
class PlaybackRefresh : public QObject {
public:
    using Clock = std::function<double()>; // host seconds (a steady clock)

    static constexpr double framesPerSecond = 30;
    // A missing timebase answer is bridged from the last one for at most this long.
    static constexpr double bridgeSeconds = 0.3;
    // The anchor follows the track's clock once the two drift this far apart.
    static constexpr double reanchorDrift = 0.3;
    // A GPU clock hold younger than this shows the held time.
    static constexpr double holdSeconds = 1.5;
    // The link rewrites the timecode only once the time moved this far.
    static constexpr double timecodeStep = 0.01;
    // The playhead draw log is trimmed to its newest headLogKeep samples on reaching headLogCap.
    static constexpr std::size_t headLogCap = 900;
    static constexpr std::size_t headLogKeep = 600;

    // --- Pure pieces
    // "MM:SS.hh" of max(seconds, 0), hundredths rounded half away from zero; minutes are not
    // wrapped into hours (75 minutes show as 75:00.00). A time that is no number shows as 0.
    static QString timecodeText(double seconds);
    // The length the timecode shows: the tail alone (at least 0.01) over a hidden base, else
    // the kept trim (at least 0.01) plus the tail.
    static double timecodeTotal(const TrackTimeline &timeline);
    // Whether output time t lies where the base video shows nothing: never with two or more
    // clips; else a hidden base, a time past trimOut with a tail, or a time before trimIn.
    static bool baseGap(const TrackTimeline &timeline, double t);
    // Where a frame step lands: `step` frames of 1/30 s from `current`.
    static double frameStepTarget(double current, int step) {
        return current + double(step) / framesPerSecond;
    }

    // --- The display link's arithmetic
    struct Sample {
        double t = 0, host = 0, rate = 1;
    };
    enum class HeadSource { timebase = 0, bridged = 1, held = 2, anchor = 3 };
    // What one tick reads, for the display frame shown at host time `target`.
    struct TickInput {
        double target = 0;
        double trackTime = 0;
        double rate = 1;
        std::optional<double> timebase;                // the GPU playback's answer at `target`
        std::optional<std::pair<double, double>> hold; // the GPU clock hold: (time, since)
    };
    struct Tick {
        double t = 0;
        HeadSource source = HeadSource::anchor;
        bool writeTimecode = false;
    };
    // One playhead time for the display frame, or none when it would be no finite number.
    std::optional<Tick> tick(const TickInput &in);

    // One sample per playhead draw, for the control server's playhead log.
    struct HeadDraw {
        double host = 0; // the display frame's host time
        double lag = 0;  // milliseconds from the link's firing to the draw
        double t = 0;
        int src = 0; // HeadSource
    };

    // --- The link
    struct Hooks {
        // The tick's input while the track plays; none stops the tick doing anything.
        std::function<std::optional<TickInput>(double target)> read;
        PlayheadSink *sink = nullptr;
        // The total shown beside the time.
        std::function<double()> total;
    };
    explicit PlaybackRefresh(Hooks hooks, Clock clock = {});
    ~PlaybackRefresh() override;

    // Starts the link anchored at the track's time (a running link is kept), or stops it and
    // forgets the anchor and the last timebase sample.
    void setLinkActive(bool active, double trackTime, double rate);
    bool linkActive() const { return playheadLink_ != nullptr; }
    // Runs one tick for the display frame at host time `target` (the timer calls it with now
    // plus one refresh interval; tests call it by hand).
    void playheadLinkTick(double target);
    // Writes the timecode of `t` now (the frame callback does while the link is off).
    void writeTimecode(double t) const;
    // Seconds between display frames.
    double refreshInterval() const { return interval_; }

    const std::optional<Sample> &anchor() const { return anchor_; }
    const std::optional<Sample> &lastTimebaseSample() const { return lastSample_; }
    std::deque<HeadDraw> &headDrawLog() { return headLog_; }

private:
    double now() const;
    Hooks hooks_;
    Clock clock_;
    QTimer *playheadLink_ = nullptr;
    double interval_ = 1.0 / 60;
    std::optional<Sample> anchor_;
    std::optional<Sample> lastSample_;
    double lastLinkTimecodeT_ = -1; // never reset: a pause keeps it
    std::deque<HeadDraw> headLog_;
};

} // namespace pictavo
