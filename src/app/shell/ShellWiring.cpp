/*
 * Connects the lower layers to the windows and actions of the shell by filling their hook structs.
 * `installHooks` assigns the hooks for the cloud callback, the quick-access card, the editor, the
 * shortcuts and the island bridge. The lambdas capture nothing and look up the shared objects when
 * they are called, so an action placed in `ShellActions` later is still found. The settings
 * openers and the onboarding controller can also be used directly by other code.
 */
#include "app/shell/ShellWiring.h"

#include "app/onboarding/OnboardingController.h"
#include "app/shell/CloudCallback.h"
#include "app/shell/ShellActions.h"
#include "app/status/MenuBarIcon.h"
#include "editor/sidebars/CloudSignInPrompt.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/ImproveReporter.h"
#include "foundation/Settings.h"
#include "foundation/Toast.h"
#include "panels/HotKeyCenterActions.h"
#include "panels/PinnedWindow.h"
#include "panels/QuickAccessOverlay.h"
#include "panels/QuickAccessOverlayHooks.h"
#include "panels/island/IslandBridge.h"
#include "panels/island/NotchTabPanelController.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/Workspace.h"
#include "settings/SettingsTab.h"
#include "settings/SettingsWindow.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace pictavo::ShellWiring {

namespace {

// The index is the tab's position in `allCases`; a tab missing from that list would give the
// list's size, one past the last valid index.
int settingsTabIndex(SettingsTab tab) {
    const auto &all = SettingsTabs::allCases;
    return int(std::find(all.begin(), all.end(), tab) - all.begin());
}

} // namespace

void openSettingsOnPermissions() {
    SettingsWindow &window = SettingsWindow::shared();
    // The tab is chosen before `show`, so the window does not have to switch tabs once it is on
    // screen.
    window.debugSelectTab(settingsTabIndex(SettingsTab::permissions));
    window.show();
}

void openSettingsOnAccount() {
    SettingsWindow &window = SettingsWindow::shared();
    window.debugSelectTab(settingsTabIndex(SettingsTab::account));
    window.show();
}

// The controller and its hooks are made on the first call, and later calls return the same object.
OnboardingController &onboarding() {
    // Never destroyed: its window must not outlive the application object at exit.
    static OnboardingController *controller = new OnboardingController(
        Defaults::standard(), OnboardingController::Hooks{
                                  .shortcutKeys = [](ShortcutAction action) -> QStringList {
                                      // Read at each call, so the onboarding gets the shortcut as
                                      // it is set at that moment; an action without one gives an
                                      // empty list.
                                      const auto combo = Settings::shared().shortcut(action);
                                      return combo ? combo->displayParts() : QStringList();
                                  },
                                  .clearUsageQueue = [] { ImproveReporter::shared().clearQueue(); },
                                  .openSettingsPermissions = [] { openSettingsOnPermissions(); },
                              });
    return *controller;
}

// Each assignment replaces the hook that was there, so anything that wants its own version must
// set it after this call.
void installHooks() {
    CloudCallback::hooks().showAccountTab = [] { openSettingsOnAccount(); };
    // This is a reference to the shared struct, so the assignments take effect directly. The card
    // and the editor are linked both ways: the card opens a capture in the editor, and the editor
    // hands one back through `showQuickAccess`.
    QuickAccessOverlayHooks &card = QuickAccessOverlayHooks::shared();
    card.presentCapture = [](const CapturedImage &capture) { AnnotationEditor::present(capture); };
    card.presentVideo = [](const std::filesystem::path &movie) {
        AnnotationEditor::presentVideo(movie);
    };
    card.revealInFileManager = [](const std::filesystem::path &file) {
        Workspace::revealOrOpenFolder(file);
    };
    card.toast = [](const QString &message, double seconds) { Toast::show(message, seconds); };
    card.askCloudSignIn = [] { CloudSignInPrompt::promptCloudSignIn(); };

    AnnotationEditor::ShellHooks &editor = AnnotationEditor::shellHooks();
    editor.showQuickAccess = [](const CapturedImage &capture) {
        QuickAccessOverlay::show(capture);
    };
    // A tray program keeps running when its last editor goes: there is no Dock icon to switch.
    editor.applyActivationPolicy = [] {};
    editor.recordUsage = [](const QString &name, const QVariantMap &properties) {
        ImproveReporter::shared().record(name.toStdString(), properties);
    };

    // Filled as a local value and handed over whole at the end, so a new effect has to be assigned
    // before the `install` call.
    ShortcutEffects effects;
    effects.newBlankCanvas = [] {
        runShellAction(ShellActions::shared().newBlankCanvas, "newBlankCanvas");
    };
    effects.openFromClipboard = [] {
        runShellAction(ShellActions::shared().openFromClipboard, "openFromClipboard");
    };
    effects.showLast = [] { AnnotationEditor::showLast(); };
    effects.captureArea = [] { runShellAction(ShellActions::shared().captureArea, "captureArea"); };
    effects.capturePreviousArea = [] {
        runShellAction(ShellActions::shared().capturePreviousArea, "capturePreviousArea");
    };
    effects.captureFullscreen = [] {
        runShellAction(ShellActions::shared().captureFullscreen, "captureFullscreen");
    };
    effects.captureWindow = [] {
        runShellAction(ShellActions::shared().captureWindow, "captureWindow");
    };
    effects.scrollCapture = [] {
        runShellAction(ShellActions::shared().scrollCapture, "scrollCapture");
    };
    effects.captureWithTimer = [] {
        runShellAction(ShellActions::shared().captureWithTimer, "captureWithTimer");
    };
    effects.captureOCR = [] { runShellAction(ShellActions::shared().captureOCR, "captureOCR"); };
    // `runShellAction` takes only functions without arguments, so this one, which passes `gif` on,
    // makes its own check and writes its own log line.
    effects.toggleRecording = [](bool gif) {
        if (const auto &toggle = ShellActions::shared().toggleRecording)
            toggle(gif);
        else
            DebugLog::log("app: the action toggleRecording is not available in this build");
    };
    // With no recorder installed the answer is false, so callers see "not recording" and nothing
    // is logged.
    effects.isRecording = [] {
        const auto &recording = ShellActions::shared().isRecording;
        return recording && recording();
    };
    // `effects` is moved from here and must not be used below.
    HotKeyCenterActions::install(std::move(effects));

    // The notch host's "settings.open", and the tray's camera as the tab's icon: white, for the
    // black of the notch.
    IslandBridge::Hooks &island = IslandBridge::shared().hooks();
    island.openSettings = [] { SettingsWindow::shared().show(); };
    island.tabIcon = [] {
        // `image` expects pixels per point, so the wanted side is divided by the icon's own side.
        // The last argument leaves out the badge.
        return MenuBarIcon::image(IslandBridge::tabIconSide / MenuBarIcon::side, Qt::white, false);
    };
    // The panel is attached after the island hooks are set, so they are in place by the time the
    // bridge has a panel to serve.
    IslandBridge::shared().setPanel(NotchTabPanelController::shared());
}

} // namespace pictavo::ShellWiring
