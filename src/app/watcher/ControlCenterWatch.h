#pragma once

#include "core/ControlCenterClassifier.h"

#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The watcher's state machine, one poll at a time and without a clock of its own: it finds the
// panel process's windows through a source, keeps the panel's open state, says how soon to poll
// next, and tells its owner each change.
class ControlCenterWatch {
public:
    using Rect = ControlCenterClassifier::Rect;

    struct SourceWindow {
        std::optional<std::int64_t> ownerPid;
        std::optional<std::int64_t> layer;
        std::optional<Rect> bounds;
    };
    // Where windows come from (the X server's stacking list; fakes in tests).
    struct Source {
        virtual ~Source() = default;
        // The panel process, none when it is not running.
        virtual std::optional<std::int64_t> findProcess() = 0;
        // The on-screen windows front to back; none when the list is unavailable.
        virtual std::optional<std::vector<SourceWindow>> windows() = 0;
        virtual std::vector<ControlCenterClassifier::Screen> screens() = 0;
    };

    struct Report {
        bool open = false;
        std::optional<Rect> rect;
    };

    static constexpr double fastPeriod = 0.25;
    static constexpr double slowPeriod = 1.0;
    static constexpr double hintWindow = 3.0;
    static constexpr int pidRecheckPolls = 40;
    static constexpr double menuBarStrip = 40;

    // One poll at `now` (seconds): a report when the open state changed.
    std::optional<Report> poll(double now, Source &source);
    // A hint that the panel may be opening: fast polls for the next 3 s.
    void noteUserActivity(double now);
    // Back to the first state: closed, fast, the process unknown.
    void reset();

    bool isOpen() const { return open_; }
    bool fast() const { return fast_; }
    double period() const { return fast_ ? fastPeriod : slowPeriod; }
    std::int64_t processId() const { return pid_; }

    // "ccwatch: open rect=360x540@(1080,0)" or "ccwatch: close rect=-".
    static std::string logLine(const Report &report);
    // Whether a press at `point` lies in the top 40 points of one of the screens.
    static bool inMenuBarStrip(double x, double y,
                               const std::vector<ControlCenterClassifier::Screen> &screens);

private:
    bool open_ = false;
    bool fast_ = true;
    std::int64_t pid_ = 0;
    int pollsSincePidCheck_ = 0;
    double fastUntil_ = -1e300;
};

} // namespace pictavo
