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

using Steps = std::map<LaunchStepId, std::function<void()>>;

// Runs the installed steps in launch order, whatever order they were installed in. A step
// nobody installed writes one line through `log` and is skipped; the next step still runs.
// Answers the steps that ran.
std::vector<LaunchStepId> run(const Steps &steps,
                              const std::function<void(const std::string &)> &log);

} // namespace LaunchSequence
} // namespace pictavo
