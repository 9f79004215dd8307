/*
 * Routes the permission questions through one replaceable set of hooks and keeps a timestamp in
 * Defaults, written when a grant attempt starts and taken back once at a later check.
 */
#include "app/onboarding/Permissions.h"

#include "platform/Defaults.h"

#include <chrono>

namespace pictavo::Permissions {

Hooks &hooks() {
    static Hooks h{
        [] { return true; },
        [] {},
        [] {},
        [] {
            using namespace std::chrono;
            return duration<double>(system_clock::now().time_since_epoch()).count();
        },
    };
    return h;
}

bool accessGranted() {
    return hooks().accessGranted ? hooks().accessGranted() : true;
}

namespace {

void markFlowStart(Defaults &defaults) {
    if (!accessGranted())
        defaults.setDouble(flowStartedKey, hooks().now());
}

} // namespace

void openSystemSettings(Defaults &defaults) {
    markFlowStart(defaults);
    if (hooks().openPrivacyPane)
        hooks().openPrivacyPane();
}

void requestAccess(Defaults &defaults) {
    markFlowStart(defaults);
    if (hooks().requestAccess)
        hooks().requestAccess();
}

// Removing before comparing makes even an expired mark count only once. With a mark of 1000, a
// clock at 2799 gives true and one at 2800 gives false.
bool consumePendingPermissionRelaunch(Defaults &defaults) {
    const double mark = defaults.number(flowStartedKey).value_or(0);
    if (!(mark > 0))
        return false;
    defaults.remove(flowStartedKey);
    return hooks().now() - mark < relaunchWindowSeconds;
}

} // namespace pictavo::Permissions
