// Pictavo's entry point. The application shell (status item, menus) is not built yet: the
// program loads the settings and the interface language, records its start in the diagnostic
// log, reports what it resolved, starts the control server and the Shortcuts actions, and opens
// the image files named on its command line in editor windows (with none, the last capture). It
// ends once no editor window is open or held, or when it is told to. `pictavo --action NAME ...`
// instead runs one Shortcuts action in the running instance and ends.
#include "app/ActionClient.h"
#include "app/AppServices.h"
#include "app/CaptureWiring.h"
#include "app/ControlWiring.h"
#include "app/EditorLaunch.h"
#include "app/ShortcutsBus.h"
#include "app/onboarding/TesterModeIcon.h"
#include "control/server/ControlServer.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/ImproveReporter.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "foundation/TesterMode.h"
#include "panels/HUDModifierTap.h"
#include "panels/HotKeyCenter.h"
#include "panels/PinnedWindow.h"
#include "panels/RadialMenu.h"
#include "platform/DebugLog.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Captures land in the export folder. Its default, the XDG desktop folder, is missing on many
// Linux accounts (servers, fresh users), and a save into a missing folder fails: make it now,
// so that the first capture has somewhere to go and the line printed names a real folder.
void reportSaveFolder(const std::filesystem::path &folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        std::printf("Pictavo: captures are saved in %s\n", folder.c_str());
        return;
    }
    if (std::filesystem::create_directories(folder, ec) && !ec) {
        pictavo::DebugLog::log("app: created the save folder " + folder.string());
        std::printf("Pictavo: captures are saved in %s (created now: it did not exist)\n",
                    folder.c_str());
        return;
    }
    if (!ec)
        ec = std::make_error_code(std::errc::not_a_directory);
    pictavo::DebugLog::log("app: cannot create the save folder " + folder.string() + ": " +
                           ec.message());
    std::printf("Pictavo: captures cannot be saved: %s does not exist and cannot be created (%s)\n",
                folder.c_str(), ec.message().c_str());
}

// SIGTERM and SIGINT end the event loop, so the program ends as after a quit.
void quitOnSignals() {
    struct sigaction sa {};
    sa.sa_handler = [](int) { QCoreApplication::exit(0); };
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

} // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--action") == 0) {
            QCoreApplication client(argc, argv);
            return pictavo::ActionClient::run(QCoreApplication::arguments().mid(i + 1));
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pictavo"));
    QApplication::setOrganizationDomain(QStringLiteral("zantrel.com"));

    pictavo::Settings &settings = pictavo::Settings::shared();
    pictavo::L10n &l10n = pictavo::L10n::shared();
    pictavo::DebugLog::log("app: start");

    std::printf("Pictavo: interface language %s\n",
                std::string(pictavo::AppLanguages::rawValue(l10n.language())).c_str());
    reportSaveFolder(settings.exportDirectory());
    std::fflush(stdout);
    pictavo::AppServices::start(settings);

    pictavo::ControlServer &server = pictavo::ControlServer::shared();
    pictavo::ControlWiring::startControlServer(server, settings);
    if (!server.waitUntilListening(0) && !std::getenv("PICTAVO_CONTROL_PORT") &&
        !settings.controlServerEnabled())
        std::printf("Pictavo: the control server is switched off (controlServerEnabled)\n");

    pictavo::ShortcutIntents actions(pictavo::ControlWiring::shortcutEnvironment(server));
    pictavo::ShortcutsBus bus(actions);
    if (!bus.registerOn(QDBusConnection::sessionBus()))
        std::printf("Pictavo: the Shortcuts actions are not on the session bus (see the "
                    "diagnostic log)\n");
    std::fflush(stdout);

    // The stored global shortcuts, the HUD's hold trigger, and the hidden HUD announced to a
    // sibling panel. What the actions run is installed once the capture flows and the editor
    // exist; until then an action writes one line to the diagnostic log.
    pictavo::CaptureWiring::installCaptureFlowHooks();
    pictavo::HotKeyCenter::shared().applyAll();
    if (settings.bool_(pictavo::SettingsKeys::hudModTap))
        pictavo::HUDModifierTap::shared().start();
    pictavo::RadialMenu::shared().postLayout(false, QRectF());
    QTimer::singleShot(2000, [] { pictavo::RadialMenu::shared().prewarm(); });

    // Ctrl+comma in an editor window opens the settings window; the window reaches the shell's
    // tester-mode icon and usage reporter through its hooks.
    pictavo::SettingsWindow::installHooks();
    pictavo::SettingsHooks &settingsHooks = pictavo::SettingsHooks::shared();
    settingsHooks.testerModeIcon = [](int size, QWidget *parent) -> QWidget * {
        return new pictavo::TesterModeIcon(size, pictavo::TesterMode::shared(), parent);
    };
    settingsHooks.clearImproveQueue = [] { pictavo::ImproveReporter::shared().clearQueue(); };

    // The editor's pin button floats its image in a pinned window, which the panels keep.
    pictavo::AnnotationEditor::shellHooks().pinCapture = [](const pictavo::CapturedImage &image) {
        pictavo::PinnedWindow::pinned().push_back(pictavo::PinnedWindow::create(image));
    };

    quitOnSignals();
    QApplication::setQuitOnLastWindowClosed(false);
    pictavo::EditorLaunch::quitWhenNoEditorRemains();
    pictavo::EditorLaunch::openFiles(QApplication::arguments().mid(1));
    return QApplication::exec();
}
