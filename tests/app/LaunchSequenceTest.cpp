#include "app/shell/LaunchSequence.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace pictavo {
namespace {

// Steps installed in any order run in launch order; those nobody installed are logged by name
// and skipped, and the control server still comes last.
TEST(LaunchSequenceTest, RunsInstalledStepsInOrderWithTheServerLast) {
    std::vector<std::string> ran;
    LaunchSequence::Steps steps;
    const std::vector<LaunchStepId> installed{
        LaunchStepId::controlServer, LaunchStepId::onboarding,    LaunchStepId::hotKeys,
        LaunchStepId::statusItem,    LaunchStepId::usageReporter, LaunchStepId::exceptionLog,
        LaunchStepId::crashReporter, LaunchStepId::testerMode};
    for (LaunchStepId id : installed)
        steps[id] = [&ran, id] { ran.emplace_back(LaunchSequence::name(id)); };
    std::vector<std::string> log;
    const auto done =
        LaunchSequence::run(steps, [&log](const std::string &line) { log.push_back(line); });

    EXPECT_EQ(ran, (std::vector<std::string>{"exceptionLog", "crashReporter", "usageReporter",
                                             "testerMode", "statusItem", "hotKeys", "onboarding",
                                             "controlServer"}));
    ASSERT_EQ(done.size(), installed.size());
    EXPECT_EQ(done.back(), LaunchStepId::controlServer);
    EXPECT_EQ(log.size(), LaunchSequence::order.size() - installed.size());
    EXPECT_NE(
        std::find(log.begin(), log.end(), "launch: no hook for the step islandBridge; skipped"),
        log.end());
}

TEST(LaunchSequenceTest, AnEmptyHookCountsAsMissingAndTheNextStepStillRuns) {
    LaunchSequence::Steps steps;
    bool serverStarted = false;
    steps[LaunchStepId::onboarding] = nullptr;
    steps[LaunchStepId::controlServer] = [&] { serverStarted = true; };
    std::vector<std::string> log;
    LaunchSequence::run(steps, [&log](const std::string &line) { log.push_back(line); });
    EXPECT_TRUE(serverStarted);
    EXPECT_NE(std::find(log.begin(), log.end(), "launch: no hook for the step onboarding; skipped"),
              log.end());
}

TEST(LaunchSequenceTest, TheOrderNamesEveryStepOnceAndEndsWithTheServer) {
    std::set<std::string_view> names;
    for (LaunchStepId id : LaunchSequence::order)
        EXPECT_TRUE(names.insert(LaunchSequence::name(id)).second) << LaunchSequence::name(id);
    EXPECT_EQ(LaunchSequence::order.back(), LaunchStepId::controlServer);
    EXPECT_EQ(LaunchSequence::order.front(), LaunchStepId::exceptionLog);
}

} // namespace
} // namespace pictavo
