#pragma once

#include <functional>

namespace pictavo {

class Defaults;

// The screen-recording permission as onboarding sees it. On X11 every client may read the
// screen, so access is always granted and there is no settings pane to open: the grant button
// is never shown, and `openSystemSettings` only keeps the mark a later launch looks for. The
// hooks let another display system (or a test) say otherwise.
namespace Permissions {

inline constexpr const char *flowStartedKey = "permissionFlowStartedAt";
inline constexpr double relaunchWindowSeconds = 1800;

struct Hooks {
    std::function<bool()> accessGranted;   // asks without prompting
    std::function<void()> requestAccess;   // shows the system's request, where there is one
    std::function<void()> openPrivacyPane; // the system's screen-recording settings
    std::function<double()> now;           // seconds since 1970
};
Hooks &hooks();

bool accessGranted();
// Marks the start of a grant attempt while access is missing, then opens the pane.
void openSystemSettings(Defaults &defaults);
// The "not in the list" button: the same mark, then the system's request.
void requestAccess(Defaults &defaults);
// Consumes the mark: true when a grant attempt was started less than 30 minutes ago. A mark
// of 0 or none is left alone; any other mark is removed.
bool consumePendingPermissionRelaunch(Defaults &defaults);

} // namespace Permissions
} // namespace pictavo
