#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace pictavo::term {

// Monotonic time in nanoseconds (uptime); injectable so that display timing can be tested.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual std::uint64_t nowNs() const = 0;

    static MonotonicClock &system();
};

// Where the view's display work runs: the main thread, now or after a delay.
class MainQueue {
public:
    virtual ~MainQueue() = default;
    virtual bool isMainThread() const = 0;
    virtual void post(std::function<void()> work) = 0;
    virtual void postAfter(std::uint64_t delayNs, std::function<void()> work) = 0;

    // The application's main thread (`Dispatch`).
    static MainQueue &application();
};

} // namespace pictavo::term
