#include "app/shell/LaunchTiming.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Each step's time runs from the mark before it; the part before main comes first when the
// process's start is known, and the total spans all of them.
TEST(LaunchTimingTest, StepsRunFromTheMarkBeforeAndTheTotalSpansThem) {
    double now = 1000;
    LaunchTiming timing(true, 960, [&now] { return now; });
    now = 1063.4;
    timing.mark("qapp");
    now = 1070;
    timing.mark("statusItem");
    now = 1500.6;
    timing.mark("editorWindow");
    EXPECT_EQ(timing.line(), "launch timing: process 40 ms, qapp 63 ms, statusItem 7 ms, "
                             "editorWindow 431 ms, total 541 ms");
}

TEST(LaunchTimingTest, AnUnknownOrLaterStartIsLeftOut) {
    for (double start : {-1.0, 1200.0}) {
        double now = 1000;
        LaunchTiming timing(true, start, [&now] { return now; });
        now = 1010;
        timing.mark("qapp");
        EXPECT_EQ(timing.line(), "launch timing: qapp 10 ms, total 10 ms") << start;
    }
}

// The line is written once; marks after it change nothing, and without `--timing` nothing is
// written at all.
TEST(LaunchTimingTest, ReportsOnceAndOnlyWhenAsked) {
    double now = 0;
    std::vector<std::string> written;
    const auto write = [&written](const std::string &line) { written.push_back(line); };
    LaunchTiming off(false, -1, [&now] { return now; });
    off.mark("qapp");
    off.report(write);
    EXPECT_TRUE(written.empty());

    LaunchTiming on(true, -1, [&now] { return now; });
    now = 5;
    on.mark("qapp");
    on.report(write);
    now = 50;
    on.mark("late");
    on.report(write);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], "launch timing: qapp 5 ms, total 5 ms");
    EXPECT_EQ(on.line(), written[0]);
}

// The kernel's start of this very process lies before now, on the same clock, and not long
// before (a test process is not hours old).
TEST(LaunchTimingTest, TheProcessStartIsReadOnTheSameClock) {
    const double start = LaunchTiming::processStartMs();
    const double now = LaunchTiming::steadyMs();
    ASSERT_GE(start, 0);
    EXPECT_LE(start, now + 10); // the start is in clock ticks, 10 ms each
    EXPECT_LT(now - start, 3600e3);
}

} // namespace
} // namespace pictavo
