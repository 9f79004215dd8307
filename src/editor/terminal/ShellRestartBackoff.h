#pragma once

namespace pictavo {

// How long a terminal pane waits before starting a new shell after its shell ended. A shell that
// ran for a while is replaced after a second; one that ends within seconds of starting (a broken
// SHELL, a shell whose start-up file exits) waits twice as long each time, up to half a minute,
// so a shell that cannot stay up does not respawn in a tight loop.
class ShellRestartBackoff {
public:
    static constexpr double quickExitSeconds = 5.0;
    static constexpr double firstDelaySeconds = 1.0;
    static constexpr double longestDelaySeconds = 30.0;

    // A shell started at `now` (seconds on a monotonic clock).
    void started(double now) { startedAt_ = now; }
    // The shell ended at `now`: the delay before the next start.
    double delayAfterExit(double now);
    int quickExits() const { return quickExits_; }

private:
    double startedAt_ = 0;
    int quickExits_ = 0;
};

} // namespace pictavo
