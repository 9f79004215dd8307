/*
 * Fills in percentages that reports leave out, using the last one known; a removal forgets it.
 */
#include "terminal/view/widget/ProgressReportState.h"

namespace pictavo::term {

ProgressReportState::Shown ProgressReportState::handle(const ProgressReport &report) {
    using State = ProgressReport::State;
    std::optional<std::uint8_t> value;
    switch (report.state) {
    case State::remove:
        last_.reset();
        return {State::remove, std::nullopt};
    case State::set:
        value = report.progress.value_or(0);
        break;
    case State::error:
        // Stays empty if no percentage is known yet.
        value = report.progress ? report.progress : last_;
        break;
    case State::indeterminate:
        break;
    case State::pause:
        value = report.progress ? report.progress : (last_ ? last_ : std::uint8_t(100));
        break;
    }
    // The 100 assumed for a pause is kept too, so a later error without a value shows 100. An
    // indeterminate report leaves the old value.
    if (value)
        last_ = value;
    return {report.state, value};
}

} // namespace pictavo::term
