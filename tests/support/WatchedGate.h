#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace pictavo::test {

// A gate that background work stops at while a test checks that the main thread goes on
// meanwhile (paints, serves a timer, takes a lock). A watchdog opens it after `limit`, so that
// a main thread that waited for the work fails the test instead of hanging it.
class WatchedGate {
public:
    explicit WatchedGate(std::chrono::milliseconds limit = std::chrono::seconds(60))
        : watchdog_([this, limit] {
              const auto until = std::chrono::steady_clock::now() + limit;
              while (held_ && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              openedByWatchdog_ = held_.exchange(false);
          }) {}
    ~WatchedGate() {
        held_ = false;
        watchdog_.join();
    }
    WatchedGate(const WatchedGate &) = delete;
    WatchedGate &operator=(const WatchedGate &) = delete;

    // Called by the work: waits here until the gate is opened.
    void stopHere() {
        reached_ = true;
        while (held_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool reached() const { return reached_; }
    bool held() const { return held_; }
    // Opens the gate; true when the test opened it, false when the watchdog had to.
    bool open() {
        const bool wasHeld = held_.exchange(false);
        return wasHeld && !openedByWatchdog_;
    }

private:
    std::atomic<bool> held_{true}, reached_{false}, openedByWatchdog_{false};
    std::thread watchdog_;
};

} // namespace pictavo::test
