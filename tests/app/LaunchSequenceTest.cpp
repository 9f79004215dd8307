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

// The observer hears of each step right after it returns (before the next starts), and never of a
// skipped one: the timing line's marks land between the steps.
TEST(LaunchSequenceTest, TheObserverHearsEachStepAsItReturns) {
    std::vector<std::string> events;
    LaunchSequence::Steps steps;
    for (LaunchStepId id :
         {LaunchStepId::statusItem, LaunchStepId::exceptionLog, LaunchStepId::controlServer})
        steps[id] = [&events, id] {
            events.push_back("run " + std::string(LaunchSequence::name(id)));
        };
    LaunchSequence::run(steps, nullptr, [&events](LaunchStepId id) {
        events.push_back("done " + std::string(LaunchSequence::name(id)));
    });
    EXPECT_EQ(events, (std::vector<std::string>{"run exceptionLog", "done exceptionLog",
                                                "run statusItem", "done statusItem",
                                                "run controlServer", "done controlServer"}));
}

// Opening a file, the two phases together run every step once, each in launch order: the style
// and the key handling before the editor window, the tray icon, the reporters and the control
// server (still last) after it. The onboarding goes before the editor when it shows its window
// at this launch (a new user meets it first, and it never lands over the editor), after it when
// it shows nothing.
TEST(LaunchSequenceTest, ThePhasesSplitTheStepsAroundTheFirstWindow) {
    using Phase = LaunchSequence::Phase;
    const std::vector<LaunchStepId> alwaysBefore{
        LaunchStepId::exceptionLog, LaunchStepId::keyDebugLog, LaunchStepId::toolTipDelay,
        LaunchStepId::applicationActions};
    const auto at = [](LaunchStepId id) {
        return std::find(LaunchSequence::order.begin(), LaunchSequence::order.end(), id) -
               LaunchSequence::order.begin();
    };
    const auto inOrder = [&at](LaunchStepId a, LaunchStepId b) { return at(a) < at(b); };
    for (const bool onboardingWindow : {false, true}) {
        SCOPED_TRACE(onboardingWindow ? "onboarding shows" : "no onboarding");
        const LaunchSequence::FirstWindowNeeds needs{.onboardingWindow = onboardingWindow};
        std::vector<LaunchStepId> ran;
        LaunchSequence::Steps steps;
        for (LaunchStepId id : LaunchSequence::order)
            steps[id] = [&ran, id] { ran.push_back(id); };
        const auto before =
            LaunchSequence::run(steps, nullptr, {}, Phase::beforeFirstWindow, needs);
        const auto after = LaunchSequence::run(steps, nullptr, {}, Phase::afterFirstWindow, needs);
        std::vector<LaunchStepId> expectedBefore = alwaysBefore;
        if (onboardingWindow)
            expectedBefore.push_back(LaunchStepId::onboarding);
        EXPECT_EQ(before, expectedBefore);
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.back(), LaunchStepId::controlServer);
        for (LaunchStepId late : {LaunchStepId::statusItem, LaunchStepId::crashReporter,
                                  LaunchStepId::historyAutoPrune, LaunchStepId::hotKeys})
            EXPECT_NE(std::find(after.begin(), after.end(), late), after.end())
                << LaunchSequence::name(late);
        EXPECT_EQ(std::find(after.begin(), after.end(), LaunchStepId::onboarding) != after.end(),
                  !onboardingWindow);
        EXPECT_TRUE(std::is_sorted(after.begin(), after.end(), inOrder));
        std::vector<LaunchStepId> both = before;
        both.insert(both.end(), after.begin(), after.end());
        EXPECT_EQ(ran, both);
        std::sort(both.begin(), both.end(), inOrder);
        EXPECT_TRUE(std::equal(both.begin(), both.end(), LaunchSequence::order.begin(),
                               LaunchSequence::order.end()));
        EXPECT_EQ(LaunchSequence::run(steps, nullptr, {}, Phase::all, needs).size(),
                  LaunchSequence::order.size());
    }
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
