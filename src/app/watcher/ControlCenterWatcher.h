#pragma once

#include "app/watcher/ControlCenterWatch.h"

#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace pictavo {

// Runs the watch on its own thread: a poll every second, every 0.25 s while the panel is open
// and for 3 s after a press in a screen's top strip. Changes reach `onChange` on the main
// thread. After stop() returns no change from before it is delivered, so a later start()
// reports a panel that is still open.
class ControlCenterWatcher {
public:
    using OnChange = std::function<void(bool open, std::optional<ControlCenterWatch::Rect>)>;

    // `clock` answers seconds on a monotonic scale; `wait` sleeps up to its seconds unless
    // woken (both replaceable for tests).
    explicit ControlCenterWatcher(std::unique_ptr<ControlCenterWatch::Source> source,
                                  std::function<double()> clock = {});
    ~ControlCenterWatcher();

    // Set on the main thread before start().
    OnChange onChange;

    // Main thread. A second start() does nothing.
    void start();
    void stop();
    bool isRunning() const;
    bool isOpen() const;
    // The polls run so far (tests).
    int pollCount() const;

    // A press at (x, y) in display points: a hint when it lies in a screen's top strip.
    void notePress(double x, double y);

    // The source of the X session: no program there carries the panel's identifier, so the
    // watch polls quietly and never reports.
    static std::unique_ptr<ControlCenterWatch::Source> x11Source();

private:
    void run(std::uint64_t generation);

    std::unique_ptr<ControlCenterWatch::Source> source_;
    std::function<double()> clock_;
    ControlCenterWatch watch_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stopping_ = false;
    bool hinted_ = false;
    int polls_ = 0;
    std::uint64_t generation_ = 0;
    std::vector<ControlCenterClassifier::Screen> screensForHints_;
    std::unique_ptr<QObject> mainContext_;
    int pointerToken_ = 0;
};

} // namespace pictavo
