// Pictavo's entry point: a tray program. A second start hands its files (or a bare start) to the
// running instance over the session bus and ends. The first installs the hooks the lower layers
// reach, runs the launch steps (the control server last), opens the files named on its command
// line and runs until it is quit; with files named, the steps the editor window does not need
// wait until it is on screen. `pictavo --action NAME ...` instead runs one Shortcuts action
// in the running instance and ends.
#include "app/ActionClient.h"
#include "app/CaptureWiring.h"
#include "app/CloudWiring.h"
#include "app/ControlWiring.h"
#include "app/InstalledFiles.h"
#include "app/MattingWiring.h"
#include "app/MediaWiring.h"
#include "app/ShortcutsBus.h"
#include "app/onboarding/OnboardingController.h"
#include "app/onboarding/TesterModeIcon.h"
#include "app/shell/AppLaunch.h"
#include "app/shell/ApplicationInterface.h"
#include "app/shell/CaptureActions.h"
#include "app/shell/CloudCallback.h"
#include "app/shell/CommandLine.h"
#include "app/shell/FirstWindowWatch.h"
#include "app/shell/LaunchTiming.h"
#include "app/shell/QuitConfirmation.h"
#include "app/shell/QuitOnSignals.h"
#include "app/shell/ShellActions.h"
#include "app/shell/ShellWiring.h"
#include "capture/flows/CaptureCoordinator.h"
#include "control/server/ControlAuth.h"
#include "control/server/ControlServer.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorWarmUp.h"
#include "editor/window/QuitQuestion.h"
#include "foundation/ImproveReporter.h"
#include "foundation/Localization.h"
#include "foundation/LocalizationTables.h"
#include "foundation/Settings.h"
#include "foundation/TesterMode.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/SystemInfo.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <memory>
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

} // namespace

int main(int argc, char **argv) {
    // Help, the version and an action need no display: they are answered before the GUI starts.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    using Kind = pictavo::CommandLine::Request::Kind;
    const pictavo::CommandLine::Request early = pictavo::CommandLine::parse(words);
    if (early.kind == Kind::help || early.kind == Kind::version) {
        const QString text = early.kind == Kind::help ? pictavo::CommandLine::usage()
                                                      : pictavo::CommandLine::versionLine();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (early.kind == Kind::installedFile) {
        const std::optional<QString> text = pictavo::InstalledFiles::text(early.option);
        if (!text) {
            std::fprintf(stderr, "pictavo: %s takes one of: %s\n",
                         pictavo::CommandLine::installedFileOption,
                         pictavo::InstalledFiles::kinds()
                             .join(QStringLiteral(", "))
                             .toLocal8Bit()
                             .constData());
            return pictavo::CommandLine::usageErrorStatus;
        }
        std::fputs(text->toUtf8().constData(), stdout);
        return 0;
    }
    if (early.kind == Kind::action) {
        QCoreApplication client(argc, argv);
        return pictavo::ActionClient::run(early.actionWords);
    }
    // `--timing`: each step below until the first window is on screen, in milliseconds.
    pictavo::LaunchTiming timing(early.timing, pictavo::LaunchTiming::processStartMs());
    QApplication app(argc, argv);
    // The shared workers end after a second without work instead of Qt's thirty: start-up's
    // reads are over within about two seconds, and a program idling in the tray then holds no
    // worker threads (nor their stacks); the next task starts one again in some microseconds.
    QThreadPool::globalInstance()->setExpiryTimeout(1000);
    timing.mark("qapp");
    QApplication::setApplicationName(QStringLiteral("Pictavo"));
    QApplication::setOrganizationDomain(QStringLiteral("zantrel.com"));
    // The installed desktop entry: Wayland compositors and docks match the windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.zantrel.Pictavo"));
    // The build's one version: what `--version`, About and the D-Bus peers read.
    QApplication::setApplicationVersion(QString::fromStdString(pictavo::SystemInfo::appVersion()));
    // Qt has taken its own options (-platform, -display ...) out of the arguments by now: any
    // other option left is one this program does not know.
    const pictavo::CommandLine::Request request =
        pictavo::CommandLine::parse(QApplication::arguments().mid(1));
    if (request.kind == Kind::unknownOption) {
        std::fputs(
            pictavo::CommandLine::unknownOptionMessage(request.option).toLocal8Bit().constData(),
            stderr);
        return pictavo::CommandLine::usageErrorStatus;
    }
    const QStringList files = request.files;

    // One instance per session: a second start hands its work over and ends.
    if (pictavo::InstanceHandoff::handOff(
            QDBusConnection::sessionBus(), QLatin1String(pictavo::ShortcutsBus::serviceName),
            QLatin1String(pictavo::ShortcutsBus::objectPath), files)) {
        std::printf("Pictavo: handed over to the running instance\n");
        return 0;
    }
    timing.mark("handoff");
    // The pictures named are read and decoded from now on, and what every editor window is built
    // from is made, on other threads: the first window comes while the rest of start-up runs.
    const QStringList addresses = pictavo::InstanceHandoff::addressesOf(files, QDir::currentPath());
    for (const QString &address : addresses)
        if (const QUrl url(address); url.isLocalFile())
            pictavo::CaptureCoordinator::shared().readAhead(
                std::filesystem::path(url.toLocalFile().toStdString()));
    // Only a start that opens an editor window makes its parts ahead: a start in the tray would
    // otherwise hold the icon set, the preset pictures and the blur's libraries while it idles,
    // and the first window makes what it needs itself.
    if (!files.isEmpty()) {
        // The first window shows the picture before its inspector is built; what the warm-up
        // leaves for after that window waits for it.
        pictavo::AnnotationEditor::showPictureFirstInNextWindow();
        pictavo::EditorWarmUp::start();
    }

    pictavo::Settings &settings = pictavo::Settings::shared();
    pictavo::L10n &l10n = pictavo::L10n::shared();
    // The interface language's string tables, which every label of the first window reads.
    pictavo::Dispatch::background([language = l10n.language()] {
        pictavo::LocalizationTables::table(language);
        pictavo::EditorStrings::table(language);
    });
    pictavo::DebugLog::log("app: start");

    std::printf("Pictavo: interface language %s\n",
                std::string(pictavo::AppLanguages::rawValue(l10n.language())).c_str());
    reportSaveFolder(settings.exportDirectory());
    std::fflush(stdout);
    timing.mark("settings");

    pictavo::ShellWiring::installHooks();
    pictavo::CaptureWiring::installCaptureFlowHooks();
    pictavo::MediaWiring::installHooks();
    pictavo::MattingWiring::installHooks();
    pictavo::CaptureActions::install();
    pictavo::SettingsWindow::installHooks();
    pictavo::SettingsHooks &settingsHooks = pictavo::SettingsHooks::shared();
    settingsHooks.testerModeIcon = [](int size, QWidget *parent) -> QWidget * {
        return new pictavo::TesterModeIcon(size, pictavo::TesterMode::shared(), parent);
    };
    settingsHooks.clearImproveQueue = [] { pictavo::ImproveReporter::shared().clearQueue(); };
    pictavo::CloudWiring::installHooks();
    timing.mark("hooks");

    pictavo::ControlServer &server = pictavo::ControlServer::shared();
    pictavo::ShortcutIntents actions(pictavo::ControlWiring::shortcutEnvironment(server));
    pictavo::ShortcutsBus bus(actions, [](const std::string &token) {
        return pictavo::ControlAuth::shared().accepts(token);
    });
    pictavo::ApplicationInterface application(pictavo::ApplicationInterface::Hooks{
        .activate = [] { pictavo::ShellCommands::openEditor(); },
        .openFile =
            [](const QString &file) {
                pictavo::ShellCommands::openFile(std::filesystem::path(file.toStdString()));
            },
        .openURL =
            [](const QString &address) {
                return pictavo::CloudCallback::handle(address, pictavo::CloudCallback::hooks());
            },
    });
    bus.setApplicationInterface(&application);
    // The token file exists before the bus name does: `pictavo --action` reads it as soon as the
    // instance it started owns the name.
    pictavo::ControlAuth::shared().token();
    if (!bus.registerOn(QDBusConnection::sessionBus()))
        std::printf("Pictavo: the Shortcuts actions are not on the session bus (see the "
                    "diagnostic log)\n");
    std::fflush(stdout);
    timing.mark("sessionBus");

    // Unsaved work is asked about before any quit; Cancel keeps the program running.
    pictavo::QuitConfirmation quitConfirmation([] { return pictavo::QuitQuestion::confirm(); });
    pictavo::quitOnSignals();
    QApplication::setQuitOnLastWindowClosed(false);
    const auto reportTiming = [&timing] {
        timing.report([](const std::string &line) {
            pictavo::DebugLog::log(line);
            std::fprintf(stderr, "%s\n", line.c_str());
        });
    };
    using Phase = pictavo::LaunchSequence::Phase;
    const pictavo::LaunchSequence::Steps steps = pictavo::AppLaunch::steps(settings, server);
    const pictavo::LaunchSequence::FirstWindowNeeds needs{
        .onboardingWindow = pictavo::ShellWiring::onboarding().showsWindowAtLaunch()};
    const auto runSteps = [&steps, &timing, needs](Phase phase) {
        pictavo::LaunchSequence::run(
            steps, [](const std::string &line) { pictavo::DebugLog::log(line); },
            [&timing](pictavo::LaunchStepId step) {
                timing.mark(pictavo::LaunchSequence::name(step));
            },
            phase, needs);
        if (phase == Phase::beforeFirstWindow)
            return;
        if (!pictavo::ControlServer::shared().waitUntilListening(0) &&
            !std::getenv("PICTAVO_CONTROL_PORT") &&
            !pictavo::Settings::shared().controlServerEnabled())
            std::printf("Pictavo: the control server is switched off (controlServerEnabled)\n");
        std::fflush(stdout);
    };

    if (files.isEmpty()) {
        // A start in the tray: nothing to show first, every step runs now.
        runSteps(Phase::all);
        // Start-up's passing allocations (settings, strings, icons, the workers' reads, the HUD
        // built two seconds in) are freed then, but the allocator keeps their pages: a program
        // that idles in the tray gives them back once its start has settled.
        QTimer::singleShot(std::chrono::seconds(3), &app, [] { malloc_trim(0); });
        // Without a file to show, start-up ends at the event loop's first turn.
        if (timing.enabled())
            QTimer::singleShot(0, &app, [&timing, reportTiming] {
                timing.mark("eventLoop");
                reportTiming();
            });
        return QApplication::exec();
    }

    // Files named: the editor window is what the user waits for. Only what it needs runs before
    // it (and the onboarding, when a new user is to meet it first); the rest of start-up follows
    // once the editor is on screen, or after a few seconds when no window comes (a file that
    // cannot be read still gets a running program).
    runSteps(Phase::beforeFirstWindow);
    auto finished = std::make_shared<bool>(false);
    const auto finishLaunch = [finished, runSteps, reportTiming, &timing](const char *mark) {
        if (*finished)
            return;
        *finished = true;
        timing.mark(mark);
        runSteps(Phase::afterFirstWindow);
        reportTiming();
    };
    pictavo::FirstWindowWatch::install(
        &app,
        [](const QWidget &window) {
            return dynamic_cast<const pictavo::EditorKeyWindow *>(&window) != nullptr;
        },
        // After the window's first frame (the posted paint goes before this) and what the
        // window builds right after it: the picture, then the rest of the window, then the rest
        // of start-up.
        [&app, finishLaunch] {
            QTimer::singleShot(0, &app, [finishLaunch] {
                pictavo::AnnotationEditor::whenPictureFirstWindowComplete(
                    [finishLaunch] { finishLaunch("editorWindow"); });
            });
        });
    QTimer::singleShot(std::chrono::seconds(3), &app,
                       [finishLaunch] { finishLaunch("noEditorWindow"); });
    application.open(addresses);
    timing.mark("open");
    return QApplication::exec();
}
