#include "app/ControlWiring.h"

#include "app/AppCommandHost.h"
#include "app/CaptureCommandWiring.h"
#include "app/shell/ShellActions.h"
#include "control/commands/HTMLAsyncCommands.h"
#include "control/commands/MattingCommands.h"
#include "control/commands/MediaAsyncCommands.h"
#include "control/commands/PersonalCloudFiles.h"
#include "control/commands/SessionCommandDates.h"
#include "control/commands/VideoLoadCommands.h"
#include "control/server/ControlServer.h"
#include "document/library/HistoryStore.h"
#include "editor/terminal/TerminalPane.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "panels/HotKeyCenterActions.h"

#include <cstdlib>

namespace pictavo::ControlWiring {

namespace {

// The commands address the editor windows of the registry and the application's windows; the
// dispatcher and the long-running commands that open windows share it.
AppCommandHost &commandHost() {
    static AppCommandHost host;
    return host;
}

} // namespace

ControlHooks applicationHooks() {
    ControlHooks hooks;
    // The captures run through the shell's actions, which the capture flows install first; an
    // action not installed stays empty, so that the Shortcuts action says the capture is not
    // available.
    const ShellActions &actions = ShellActions::shared();
    if (actions.captureArea)
        hooks.captureArea = [] {
            runShellAction(ShellActions::shared().captureArea, "captureArea");
        };
    if (actions.captureWindow)
        hooks.captureWindow = [] {
            runShellAction(ShellActions::shared().captureWindow, "captureWindow");
        };
    hooks.activate = [] { ShellCommands::openEditor(); };
    // The cloud scope of the file commands: it checks for a stored token on every call.
    hooks.cloud = std::make_shared<PersonalCloudFiles>();
    // The editors' dispatcher host chooses the target of the long-running commands. The capture
    // and new-canvas commands answer once their flow has ended, the image generation and
    // matting commands, the media analyses (speech, movie frames, the mix report) and the HTML
    // objects once their work has, the video loading commands once the first frame is ready.
    hooks.startAsync = [](const std::string &cmd, const ControlHooks::Reply &request,
                          CommandEditor *target, ControlHooks::Completion completion) {
        static const CaptureCommands::Hooks captures = CaptureCommandWiring::hooks();
        if (MattingCommands::start(cmd, request, target, completion))
            return true;
        if (MediaAsyncCommands::start(cmd, request, target, completion))
            return true;
        if (HTMLAsyncCommands::start(cmd, request, target, completion))
            return true;
        if (VideoLoadCommands::start(cmd, request, target, commandHost(), completion))
            return true;
        return CaptureCommands::start(cmd, request, captures, std::move(completion));
    };
    return hooks;
}

void startControlServer(ControlServer &server, const Settings &settings) {
    server.setHooks(applicationHooks());
    server.installDispatcher(commandHost());
    // A terminal pane counts itself busy for a while after a command named its session.
    TerminalPane::sessionCommandSource() = [](const QString &sessionId) {
        return SessionCommandDates::shared().secondsSince(sessionId.toStdString());
    };
    const auto port =
        controlPort(std::getenv("PICTAVO_CONTROL_PORT"), settings.controlServerEnabled(),
                    settings.int_(SettingsKeys::controlServerPort));
    server.start(port);
}

ShortcutEnvironment shortcutEnvironment(ControlServer &server) {
    ShortcutEnvironment env;
    env.handle = [&server](std::string_view line) { return server.handle(line); };
    env.handleAsync = [&server](std::string_view line, ControlHooks::Completion completion) {
        server.handleAsync(line, std::move(completion));
    };
    env.newestCapture = []() -> std::optional<std::filesystem::path> {
        const auto recent = HistoryStore::recent(1);
        if (recent.empty())
            return std::nullopt;
        return recent.front();
    };
    env.isEditableAsVideo = [](const std::filesystem::path &file) {
        return HistoryStore::isEditableAsVideo(file);
    };
    // The Shortcuts actions are set up before the server starts: they take the hooks as the
    // server will have them.
    const ControlHooks hooks = applicationHooks();
    env.captureArea = hooks.captureArea;
    env.captureWindow = hooks.captureWindow;
    env.activate = hooks.activate;
    env.performShortcut = [](ShortcutAction action) { HotKeyCenterActions::perform(action); };
    return env;
}

} // namespace pictavo::ControlWiring
