#pragma once

#include <functional>
#include <memory>

namespace pictavo {

// The clock and the delayed main-loop tasks of the HUD and its hold trigger, behind functions so
// that tests can run them on a clock of their own. A task is cancelled by setting its flag.
struct RadialMenuScheduler {
    using Cancel = std::shared_ptr<bool>;

    // Seconds of a monotonic clock.
    std::function<double()> now;
    // Runs `work` on the main loop `seconds` later unless the returned flag has been set.
    std::function<Cancel(double seconds, std::function<void()> work)> after;

    // The main loop's own clock and timers.
    static RadialMenuScheduler mainLoop();

    static void cancel(Cancel &c) {
        if (c)
            *c = true;
        c.reset();
    }
};

} // namespace pictavo
