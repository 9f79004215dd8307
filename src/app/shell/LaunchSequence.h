#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

// The steps of start-up, in the order they run. Each later layer installs its own step; the
// control server always comes last so that a client never reaches a half-started program.
enum class LaunchStepId {
    exceptionLog,
    keyDebugLog,
    toolTipDelay,
    mattingWarmUp,
    emojiPrefetch,
    applicationActions,
    islandBridge,
    historyAutoPrune,
    crashReporter,
    usageReporter,
    testerMode,
    cloudAccount,
    cloudSync,
    statusItem,
    shakeDetector,
    hotKeys,
    recorderState,
    languageChanges,
    onboarding,
    controlServer,
};

namespace LaunchSequence {

inline constexpr std::array<LaunchStepId, 20> order{
    LaunchStepId::exceptionLog,  LaunchStepId::keyDebugLog,      LaunchStepId::toolTipDelay,
    LaunchStepId::mattingWarmUp, LaunchStepId::emojiPrefetch,    LaunchStepId::applicationActions,
    LaunchStepId::islandBridge,  LaunchStepId::historyAutoPrune, LaunchStepId::crashReporter,
    LaunchStepId::usageReporter, LaunchStepId::testerMode,       LaunchStepId::cloudAccount,
    LaunchStepId::cloudSync,     LaunchStepId::statusItem,       LaunchStepId::shakeDetector,
    LaunchStepId::hotKeys,       LaunchStepId::recorderState,    LaunchStepId::languageChanges,
    LaunchStepId::onboarding,    LaunchStepId::controlServer,
};

std::string_view name(LaunchStepId step);

// Opening files, the first editor window needs only these steps before it: the rest (the tray
// icon, the reporters, the control server ...) waits until that window is on screen. When the
// onboarding shows its window at this launch, it stays before the editor, as in a start that
// defers nothing: a new user meets it first, and it never lands over the editor after it.
// A start without files runs every step at once.
enum class Phase { all, beforeFirstWindow, afterFirstWindow };
struct FirstWindowNeeds {
    bool onboardingWindow = false; // the onboarding shows its window at this launch
};
bool neededByFirstWindow(LaunchStepId step, FirstWindowNeeds needs);

using Steps = std::map<LaunchStepId, std::function<void()>>;

// Runs the installed steps in launch order, whatever order they were installed in. A step
// nobody installed writes one line through `log` and is skipped; the next step still runs.
// `ran` hears of each step as soon as it returns (start-up's timing line). Only the steps of
// `phase` run; the control server stays the last of its phase. Answers the steps that ran.
std::vector<LaunchStepId> run(const Steps &steps,
                              const std::function<void(const std::string &)> &log,
                              const std::function<void(LaunchStepId)> &ran = {},
                              Phase phase = Phase::all, FirstWindowNeeds needs = {});

} // namespace LaunchSequence
} // namespace pictavo
