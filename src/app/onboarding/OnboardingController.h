#pragma once

#include "app/onboarding/OKStep.h"
#include "foundation/ShortcutAction.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace pictavo {

class Defaults;
class OnboardingKitController;

// The application's onboarding: when the window shows at launch, its four pages (welcome,
// screen-recording permission, tutorial with the user's shortcuts, consent), and the
// completion flag. Finishing the pages and closing the window both store it.
class OnboardingController {
public:
    struct Hooks {
        // The key caps of the shortcut assigned to an action (none when unassigned).
        std::function<QStringList(ShortcutAction)> shortcutKeys;
        // Sharing switched off on the consent page: the queued usage events go.
        std::function<void()> clearUsageQueue;
        // Opens the settings window on its permissions tab.
        std::function<void()> openSettingsPermissions;
    };

    enum class LaunchStep { showFromStart, showAtPermissions, openSettingsPermissions, nothing };

    OnboardingController(Defaults &defaults, Hooks hooks);
    ~OnboardingController();

    // Run after onboarding was finished (not after the window was closed).
    std::function<void()> onFinished;

    // What launch does: consumes the permission mark first, then decides.
    static LaunchStep decideAtLaunch(bool forced, bool completed, bool accessGranted,
                                     bool relaunchedAfterGrant);
    // The launch step itself: shows the window or opens the settings 0.4 s later.
    LaunchStep runAtLaunch();
    // Whether `runAtLaunch` is to show the window, asked before it runs (consumes nothing).
    bool showsWindowAtLaunch() const;

    void show(bool startAtPermissions);
    OnboardingKitController *kit() const { return kit_.get(); }

    std::vector<OKStep> makeSteps();
    static OKStrings strings();

private:
    Defaults &defaults_;
    Hooks hooks_;
    std::unique_ptr<OnboardingKitController> kit_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace pictavo
