#pragma once

#include "terminal/core/TerminalDelegate.h"

#include <cstdint>
#include <optional>

namespace pictavo::term {

// What the progress bar shows for the program's progress reports. The last percentage is kept,
// so that an error or a pause without one shows where the work stood.
class ProgressReportState {
public:
    struct Shown {
        ProgressReport::State state = ProgressReport::State::remove;
        // None: indeterminate (or removed).
        std::optional<std::uint8_t> progress;
    };
    // How long the bar stays after the last report.
    static constexpr int timeoutMs = 15'000;

    Shown handle(const ProgressReport &report);
    std::optional<std::uint8_t> lastProgressValue() const { return last_; }

private:
    std::optional<std::uint8_t> last_;
};

} // namespace pictavo::term
