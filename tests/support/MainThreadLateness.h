#pragma once

// How late the main thread serves a timer while something else goes on: the worst lateness of a
// short periodic timer, less the time the thread waited, runnable, for a processor (what a busy
// machine causes, not the program).
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace pictavo::test {

class MainThreadLateness {
public:
    using Clock = std::chrono::steady_clock;

    // `tick` runs on every period (a repaint's work, say) and counts towards the lateness.
    explicit MainThreadLateness(std::chrono::milliseconds period = std::chrono::milliseconds(5),
                                std::function<void()> tick = {})
        : period_(period), tick_(std::move(tick)) {
        timer_.setInterval(period_);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (tick_)
                tick_();
            const auto now = Clock::now();
            const auto delay = runQueueDelay();
            worst_ = std::max(worst_, now - last_ - period_ - (delay - lastDelay_));
            last_ = now;
            lastDelay_ = delay;
        });
    }

    void start() {
        last_ = Clock::now();
        lastDelay_ = runQueueDelay();
        timer_.start();
    }
    void stop() { timer_.stop(); }

    long long worstMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(worst_).count();
    }

    // Whether more threads wanted a processor over the last minute than one and a half times the
    // machine has: there, a lock holder waits for a processor while holding its lock, and
    // lateness says more about the machine than about the program.
    static bool machineOversubscribed() {
        std::ifstream in("/proc/loadavg");
        double oneMinute = 0;
        in >> oneMinute;
        const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
        return oneMinute > 1.5 * cpus;
    }

    // How long this thread has waited, runnable, for a processor so far.
    static std::chrono::nanoseconds runQueueDelay() {
        std::ifstream in("/proc/thread-self/schedstat");
        long long running = 0, waiting = 0;
        in >> running >> waiting;
        return std::chrono::nanoseconds(waiting);
    }

private:
    std::chrono::milliseconds period_;
    std::function<void()> tick_;
    QTimer timer_;
    Clock::time_point last_{};
    std::chrono::nanoseconds lastDelay_{};
    Clock::duration worst_{};
};

} // namespace pictavo::test
