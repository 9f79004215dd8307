#include "app/ControlWiring.h"

#include "app/AppCommandHost.h"
#include "control/commands/SessionCommandDates.h"
#include "control/server/ControlServer.h"
#include "document/library/HistoryStore.h"
#include "editor/terminal/TerminalPane.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"

#include <cstdlib>

namespace pictavo::ControlWiring {

void startControlServer(ControlServer &server, const Settings &settings) {
    server.setHooks(ControlHooks{});
    // The commands address the editor windows of the registry and the application's windows.
    static AppCommandHost host;
    server.installDispatcher(host);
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
    const ControlHooks &hooks = server.hooks();
    env.captureArea = hooks.captureArea;
    env.captureWindow = hooks.captureWindow;
    env.activate = hooks.activate;
    return env;
}

} // namespace pictavo::ControlWiring
