/*
 * Feeds one ProgressReportState a fixed sequence of reports and checks, after each, the state and
 * progress to show and the value kept for later reports. The same object runs through the whole
 * table, so a row's expected values depend on the rows above it.
 */
#include "terminal/view/widget/ProgressReportState.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using State = ProgressReport::State;

TEST(ProgressReportState, ReportsInTurn) {
    struct Step {
        ProgressReport report;
        State shownState;
        std::optional<std::uint8_t> shown;
        // Can differ from the shown value: the indeterminate step shows none but keeps 40, and the
        // error after it shows that 40 again.
        std::optional<std::uint8_t> last;
    };
    // One sequence of reports, each step seeing what the earlier ones left.
    const Step steps[] = {
        {{State::pause, std::nullopt}, State::pause, 100, 100},
        {{State::remove, std::nullopt}, State::remove, std::nullopt, std::nullopt},
        {{State::error, std::nullopt}, State::error, std::nullopt, std::nullopt},
        {{State::set, std::nullopt}, State::set, 0, 0},
        {{State::set, 40}, State::set, 40, 40},
        {{State::indeterminate, std::nullopt}, State::indeterminate, std::nullopt, 40},
        {{State::error, std::nullopt}, State::error, 40, 40},
        {{State::pause, 70}, State::pause, 70, 70},
        {{State::pause, std::nullopt}, State::pause, 70, 70},
        {{State::remove, std::nullopt}, State::remove, std::nullopt, std::nullopt},
    };
    ProgressReportState state;
    int i = 0;
    for (const Step &s : steps) {
        const auto shown = state.handle(s.report);
        EXPECT_EQ(shown.state, s.shownState) << "step " << i;
        EXPECT_EQ(shown.progress, s.shown) << "step " << i;
        EXPECT_EQ(state.lastProgressValue(), s.last) << "step " << i;
        ++i;
    }
}
