/*
 * Backs the two interfaces with process-wide instances: the steady clock for time, `Dispatch` for
 * main-thread work.
 */
#include "terminal/view/MainQueue.h"

#include "platform/Dispatch.h"

namespace pictavo::term {

namespace {

class SteadyClock final : public MonotonicClock {
public:
    std::uint64_t nowNs() const override {
        // The steady clock never runs backwards, so differences between readings survive changes
        // to the wall clock.
        return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
    }
};

class DispatchQueue final : public MainQueue {
public:
    bool isMainThread() const override { return Dispatch::isMainThread(); }
    void post(std::function<void()> work) override { Dispatch::onMain(std::move(work)); }
    void postAfter(std::uint64_t delayNs, std::function<void()> work) override {
        // `Dispatch` takes seconds: 16,000,000 ns becomes 0.016.
        Dispatch::onMainAfter(double(delayNs) / 1e9, std::move(work));
    }
};

} // namespace

MonotonicClock &MonotonicClock::system() {
    // Built on the first call, once even if threads race, then shared.
    static SteadyClock clock;
    return clock;
}

MainQueue &MainQueue::application() {
    static DispatchQueue queue;
    return queue;
}

} // namespace pictavo::term
