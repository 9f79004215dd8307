/*
 * Runs start-up hooks from a map in the fixed sequence of `order`, in one pass or split in two
 * around the first window. `neededByFirstWindow` puts each step in one of the two passes, and
 * `run` filters by it. The split works only if both calls get the same `needs`; otherwise
 * onboarding could run twice or not at all. Nothing is remembered between calls.
 */
#include "app/shell/LaunchSequence.h"

namespace pictavo::LaunchSequence {

std::string_view name(LaunchStepId step) {
    switch (step) {
    case LaunchStepId::exceptionLog:
        return "exceptionLog";
    case LaunchStepId::keyDebugLog:
        return "keyDebugLog";
    case LaunchStepId::toolTipDelay:
        return "toolTipDelay";
    case LaunchStepId::mattingWarmUp:
        return "mattingWarmUp";
    case LaunchStepId::emojiPrefetch:
        return "emojiPrefetch";
    case LaunchStepId::applicationActions:
        return "applicationActions";
    case LaunchStepId::islandBridge:
        return "islandBridge";
    case LaunchStepId::historyAutoPrune:
        return "historyAutoPrune";
    case LaunchStepId::crashReporter:
        return "crashReporter";
    case LaunchStepId::usageReporter:
        return "usageReporter";
    case LaunchStepId::testerMode:
        return "testerMode";
    case LaunchStepId::cloudAccount:
        return "cloudAccount";
    case LaunchStepId::cloudSync:
        return "cloudSync";
    case LaunchStepId::statusItem:
        return "statusItem";
    case LaunchStepId::shakeDetector:
        return "shakeDetector";
    case LaunchStepId::hotKeys:
        return "hotKeys";
    case LaunchStepId::recorderState:
        return "recorderState";
    case LaunchStepId::languageChanges:
        return "languageChanges";
    case LaunchStepId::onboarding:
        return "onboarding";
    case LaunchStepId::controlServer:
        return "controlServer";
    }
    // The switch has no default, so compiler warnings can point out an enumerator without a name;
    // only a value outside the enum gets here.
    return "unknown";
}

bool neededByFirstWindow(LaunchStepId step, FirstWindowNeeds needs) {
    switch (step) {
    case LaunchStepId::onboarding:
        return needs.onboardingWindow;
    case LaunchStepId::exceptionLog:
    case LaunchStepId::keyDebugLog:
    case LaunchStepId::toolTipDelay: // the style every widget is made with
    case LaunchStepId::applicationActions:
        return true;
    // A step added to the enum lands here and waits for the second pass unless it is listed above.
    default:
        return false;
    }
}

std::vector<LaunchStepId> run(const Steps &steps,
                              const std::function<void(const std::string &)> &log,
                              const std::function<void(LaunchStepId)> &after, Phase phase,
                              FirstWindowNeeds needs) {
    std::vector<LaunchStepId> ran;
    for (LaunchStepId step : order) {
        // With `onboardingWindow` set, onboarding runs in `beforeFirstWindow` and is skipped in
        // `afterFirstWindow`; hotKeys does the opposite.
        if (phase != Phase::all &&
            neededByFirstWindow(step, needs) != (phase == Phase::beforeFirstWindow))
            continue;
        const auto it = steps.find(step);
        // An entry holding an empty function counts as missing, because calling it would throw.
        if (it == steps.end() || !it->second) {
            if (log)
                log("launch: no hook for the step " + std::string(name(step)) + "; skipped");
            continue;
        }
        it->second();
        ran.push_back(step);
        if (after)
            after(step);
    }
    return ran;
}

} // namespace pictavo::LaunchSequence
