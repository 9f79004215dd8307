#pragma once

#include "terminal/view/EchoPriority.h"
#include "terminal/view/MainQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace pictavo::term {

// Turns parsed slices into display updates: bulk output is coalesced to one update per frame
// interval, output echoed within a short window after the user's input is shown at once, and
// nothing is drawn while the program holds synchronized output. While the user types into
// another terminal, bulk frames give way to its echo (`EchoPriority`).
class DisplayCoordinator : public std::enable_shared_from_this<DisplayCoordinator> {
public:
    static constexpr std::uint64_t frameDelayNs = 16'670'000;
    static constexpr std::uint64_t interactiveInputWindowNs = 150'000'000;

    struct Hooks {
        // The terminal's synchronized-output flag, read under the host lock.
        std::function<bool()> synchronizedOutputActive;
        // The display update itself (main thread).
        std::function<void()> updateDisplay;
    };

    static std::shared_ptr<DisplayCoordinator>
    create(Hooks hooks, MonotonicClock &clock = MonotonicClock::system(),
           MainQueue &queue = MainQueue::application(),
           EchoPriority &priority = EchoPriority::application());
    ~DisplayCoordinator();

    // The user sent input now.
    void noteUserInput();
    // A slice was parsed; `synchronizedOutputActive` is the terminal's flag at its end. Main
    // thread.
    void sliceParsed(bool synchronizedOutputActive);
    // One coalesced update, `frameDelayNs` from now (later while another terminal's echo has
    // priority); dropped while one is pending or while synchronized output holds the frame. Main
    // thread.
    void queuePendingDisplay();
    // Before this terminal's output is read or a slice of it parsed (the reading and the parser
    // threads): waits while another terminal's key echo is on its way, within `EchoPriority`'s
    // limits.
    void giveWayToOtherEchoes() { priority_.waitForOtherEchoes(this, clock_); }
    // The update now on the main thread; from another thread as soon as the main thread runs.
    void displayImmediately();

    bool pendingDisplay() const { return pending_.load(); }
    // Output now is most likely the echo of the user's input: within the input window.
    bool echoExpected() const { return withinInputWindow(); }

private:
    DisplayCoordinator(Hooks hooks, MonotonicClock &clock, MainQueue &queue,
                       EchoPriority &priority)
        : hooks_(std::move(hooks)), clock_(clock), queue_(queue), priority_(priority) {}
    // A coalesced update when it falls due: held back again while another terminal has priority.
    void runQueuedUpdate();
    void runUpdate();
    bool withinInputWindow() const;

    Hooks hooks_;
    MonotonicClock &clock_;
    MainQueue &queue_;
    EchoPriority &priority_;
    std::atomic<bool> pending_{false};
    // When the last update ran, and when the coalesced one now held fell due (main thread);
    // 0 for none.
    std::uint64_t lastUpdateNs_ = 0;
    std::uint64_t heldSinceNs_ = 0;
    mutable std::mutex inputLock_;
    std::uint64_t lastUserInputNs_ = 0;
};

} // namespace pictavo::term
