#include "app/shell/AppLaunch.h"

#include "app/AppServices.h"
#include "app/CloudWiring.h"
#include "app/ControlWiring.h"
#include "app/onboarding/OnboardingController.h"
#include "app/shell/ApplicationShortcuts.h"
#include "app/shell/ExceptionLog.h"
#include "app/shell/KeyDebugFilter.h"
#include "app/shell/ShellActions.h"
#include "app/shell/ShellWiring.h"
#include "app/status/StatusItem.h"
#include "app/status/TrayNotice.h"
#include "app/watcher/ControlCenterWatcher.h"
#include "canvas/icons/Icons.h"
#include "canvas/interaction/KeyDebugLog.h"
#include "capture/ShakeDetector.h"
#include "document/library/HistoryStore.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "media/MattingStore.h"
#include "panels/HUDModifierTap.h"
#include "panels/HotKeyCenter.h"
#include "panels/RadialMenu.h"
#include "panels/island/IslandBridge.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/Session.h"
#include "settings/SettingsHooks.h"

#include <QApplication>
#include <QCursor>
#include <QProxyStyle>
#include <QTimer>

namespace pictavo::AppLaunch {

namespace {

// Tool tips wake after 350 ms everywhere in the program.
class ToolTipDelayStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 350;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Starts or stops the watcher by "ccShowHUD".
void applyControlCenterSetting(ControlCenterWatcher &watcher) {
    if (Settings::shared().bool_(SettingsKeys::ccShowHUD))
        watcher.start();
    else
        watcher.stop();
}

void wireControlCenterWatcher() {
    // Lives as long as the process: the settings window reaches it through its hook.
    static ControlCenterWatcher &watcher =
        *new ControlCenterWatcher(ControlCenterWatcher::x11Source());
    watcher.onChange = [](bool open, std::optional<ControlCenterWatch::Rect> rect) {
        RadialMenu &hud = RadialMenu::shared();
        if (open) {
            if (Settings::shared().bool_(SettingsKeys::ccShowHUD) && rect)
                hud.showForControlCenter(QRectF(rect->x, rect->y, rect->width, rect->height));
        } else if (hud.ccMode()) {
            hud.dismiss();
        }
    };
    SettingsHooks::shared().updateCCWatcherEnabled = [] { applyControlCenterSetting(watcher); };
    applyControlCenterSetting(watcher);
    // Its thread must be gone before the statics it logs through are.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { watcher.stop(); });
}

void wireShakeDetector(Settings &settings) {
    // Lives as long as the process; never destroyed after the application object.
    static ShakeDetector &detector = *new ShakeDetector();
    detector.onShake = [] {
        QTimer::singleShot(0, qApp, [] {
            if (!Settings::shared().bool_(SettingsKeys::shakeToOpenMenu))
                return;
            RadialMenu &hud = RadialMenu::shared();
            if (hud.isVisible())
                hud.dismiss();
            else
                hud.show(QCursor::pos(), true);
        });
    };
    detector.setStrictness(settings.shakeStrictness());
    if (!detector.start())
        DebugLog::log("app: the shake detector cannot watch the pointer here");
    QTimer::singleShot(2000, qApp, [] { RadialMenu::shared().prewarm(); });
    wireControlCenterWatcher();
    if (settings.bool_(SettingsKeys::hudModTap))
        HUDModifierTap::shared().start();
    else
        HUDModifierTap::shared().stop();
    RadialMenu::shared().postLayout(false, QRectF());
}

} // namespace

LaunchSequence::Steps steps(Settings &settings, ControlServer &server) {
    LaunchSequence::Steps s;
    s[LaunchStepId::exceptionLog] = [] { ExceptionLog::installTerminateHandler(); };
    s[LaunchStepId::keyDebugLog] = [] {
        // Read once: a change of the default acts at the next launch.
        if (Defaults::standard().string("pvKeyDebug").value_or("") != "on")
            return;
        KeyDebugLog::setEnabled(true);
        KeyDebugLog::log("=== app launch (keydbg on) ===");
        qApp->installEventFilter(new KeyDebugFilter(qApp));
    };
    s[LaunchStepId::toolTipDelay] = [] { QApplication::setStyle(new ToolTipDelayStyle()); };
    s[LaunchStepId::mattingWarmUp] = [] { MattingStore::warmUsedModelsInBackground(); };
    // The emoji set may be downloaded (up to 30 s) or read from its cache: resolved now, on a
    // background thread, so the object picker's first read does not wait on the main thread.
    s[LaunchStepId::emojiPrefetch] = [] { Icons::prefetchEmoji(); };
    s[LaunchStepId::applicationActions] = [] { ApplicationShortcuts::install(); };
    s[LaunchStepId::islandBridge] = [] { IslandBridge::shared().start(); };
    s[LaunchStepId::historyAutoPrune] = [] { HistoryStore::startAutoPrune(); };
    s[LaunchStepId::crashReporter] = [] { AppServices::startCrashReporter(); };
    s[LaunchStepId::usageReporter] = [&settings] { AppServices::startUsageReporter(settings); };
    s[LaunchStepId::testerMode] = [] { AppServices::startTesterMode(); };
    s[LaunchStepId::cloudAccount] = [] { CloudWiring::startAccount(); };
    s[LaunchStepId::cloudSync] = [] { CloudWiring::startSync(); };
    s[LaunchStepId::statusItem] = [] {
        // Goes before the application object does: its menu is a widget.
        auto *item = new StatusItem();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [item] {
            ShellActions::shared().recordingStateChanged = nullptr;
            delete item;
        });
        item->show();
        // On X11 the icon waits for a tray as it always has; a Wayland desktop often has none
        // at all (GNOME without its AppIndicator extension, sway without a bar).
        if (Session::isWayland())
            TrayNotice::sayOnceIfNoTray(TrayNotice::live());
        ShellActions::shared().recordingStateChanged = [item] { item->recordingStateChanged(); };
    };
    s[LaunchStepId::shakeDetector] = [&settings] { wireShakeDetector(settings); };
    s[LaunchStepId::hotKeys] = [] { HotKeyCenter::shared().applyAll(); };
    s[LaunchStepId::onboarding] = [] { ShellWiring::onboarding().runAtLaunch(); };
    s[LaunchStepId::controlServer] = [&settings, &server] {
        ControlWiring::startControlServer(server, settings);
    };
    return s;
}

} // namespace pictavo::AppLaunch
