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
    return "unknown";
}

std::vector<LaunchStepId> run(const Steps &steps,
                              const std::function<void(const std::string &)> &log) {
    std::vector<LaunchStepId> ran;
    for (LaunchStepId step : order) {
        const auto it = steps.find(step);
        if (it == steps.end() || !it->second) {
            if (log)
                log("launch: no hook for the step " + std::string(name(step)) + "; skipped");
            continue;
        }
        it->second();
        ran.push_back(step);
    }
    return ran;
}

} // namespace pictavo::LaunchSequence
