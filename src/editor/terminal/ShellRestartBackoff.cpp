/*
 * Turns a shell's run time into the wait before its next start.
 */
#include "editor/terminal/ShellRestartBackoff.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

double ShellRestartBackoff::delayAfterExit(double now) {
    if (now - startedAt_ >= quickExitSeconds) {
        quickExits_ = 0;
        return firstDelaySeconds;
    }
    // Quick exits in a row give 1, 2, 4, 8, 16 and then 30 seconds.
    const double delay = std::min(longestDelaySeconds,
                                  firstDelaySeconds * std::ldexp(1.0, std::min(quickExits_, 16)));
    ++quickExits_;
    return delay;
}

} // namespace pictavo
