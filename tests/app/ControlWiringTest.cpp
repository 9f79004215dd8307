#include "app/ControlWiring.h"
#include "app/shell/ShellActions.h"
#include "control/commands/SessionCommandDates.h"
#include "control/server/ControlServer.h"
#include "editor/terminal/TerminalPane.h"
#include "foundation/Settings.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

// Without an editor window the catalogue and session commands answer, no editor is open, and a
// command that needs one refuses.
TEST(ControlWiringTest, WithoutAnEditorTheSessionCommandsRun) {
    // Any free port: the program under test in other tests holds the usual one.
    ::setenv("PICTAVO_CONTROL_PORT", "0", 1);
    ControlServer &server = ControlServer::shared();
    ControlWiring::startControlServer(server, Settings::shared());
    const json manifest = server.handle(R"({"cmd":"manifest"})");
    ASSERT_EQ(manifest["ok"], true) << manifest.dump();
    EXPECT_GT(manifest["total"].get<int>(), 0);
    EXPECT_EQ(server.handle(R"({"cmd":"ping"})")["ok"], true);
    const json count = server.handle(R"({"cmd":"editorCount"})");
    EXPECT_EQ(count, (json{{"ok", true}, {"count", 0}, {"held", 0}}));
    const json current = server.handle(R"({"cmd":"currentFile"})");
    EXPECT_EQ(current, (json{{"ok", true}, {"open", false}}));
    const json terminal = server.handle(R"({"cmd":"terminalInfo"})");
    EXPECT_EQ(terminal["ok"], false) << terminal.dump();
}

// Terminal panes made with the default hooks see the control server's command dates.
TEST(ControlWiringTest, TerminalPanesReadTheSessionCommandDates) {
    ::setenv("PICTAVO_CONTROL_PORT", "0", 1);
    ControlServer &server = ControlServer::shared();
    ControlWiring::startControlServer(server, Settings::shared());
    const auto hooks = TerminalPane::Hooks::defaults();
    SessionCommandDates &dates = SessionCommandDates::shared();
    dates.clear();
    EXPECT_FALSE(hooks.secondsSinceSessionCommand(QStringLiteral("PANE-A")));
    dates.touch("PANE-A");
    const auto age = hooks.secondsSinceSessionCommand(QStringLiteral("PANE-A"));
    ASSERT_TRUE(age);
    EXPECT_GE(*age, 0.0);
    EXPECT_LT(*age, 5.0);
    EXPECT_FALSE(hooks.secondsSinceSessionCommand(QStringLiteral("PANE-B")));
    dates.clear();
    EXPECT_FALSE(hooks.secondsSinceSessionCommand(QStringLiteral("PANE-A")));
}

// The port the program listens at: a whole unsigned number in the environment wins; anything
// else there falls back to the settings, whose out-of-range values give 7777.
TEST(ControlPortTest, EnvironmentThenSettings) {
    struct Case {
        const char *env;
        bool enabled;
        std::int64_t setting;
        std::optional<std::uint16_t> port;
    };
    const Case cases[] = {
        {"8080", false, 7777, 8080}, {"70000", true, 7777, 7777},
        {"abc", true, 7777, 7777},   {"-5", true, 7777, 7777},
        {"", true, 7777, 7777},      {"+80", true, 7777, 80},
        {"++80", true, 7777, 7777},  {"+-80", true, 7777, 7777},
        {"+", true, 7777, 7777},     {"0", true, 7777, 0},
        {"65535", false, 1, 65535},  {" 80", true, 9000, 9000},
        {nullptr, true, 0, 7777},    {nullptr, true, 70000, 7777},
        {nullptr, true, 8082, 8082}, {nullptr, false, 8082, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(controlPort(c.env, c.enabled, c.setting), c.port)
            << (c.env ? c.env : "(unset)") << " " << c.enabled << " " << c.setting;
}

// The Shortcuts capture actions run the shell's captures when the capture flows installed
// them; without them the actions refuse instead of doing nothing.
TEST(ControlWiringTest, CaptureActionsReachTheShellsCapturesOnlyWhenInstalled) {
    ShellActions &shell = ShellActions::shared();
    const ShellActions saved = shell;
    ControlServer &server = ControlServer::shared();

    shell.captureArea = {};
    shell.captureWindow = {};
    EXPECT_FALSE(ControlWiring::applicationHooks().captureArea);
    ShortcutIntents without(ControlWiring::shortcutEnvironment(server));
    EXPECT_THROW(without.captureArea(), PictavoIntentError);
    EXPECT_THROW(without.captureWindow(), PictavoIntentError);

    int areas = 0, windows = 0;
    shell.captureArea = [&] { ++areas; };
    shell.captureWindow = [&] { ++windows; };
    ShortcutIntents with(ControlWiring::shortcutEnvironment(server));
    with.captureArea();
    with.captureWindow();
    with.captureWindow();
    EXPECT_EQ(areas, 1);
    EXPECT_EQ(windows, 2);
    EXPECT_TRUE(ControlWiring::applicationHooks().activate);
    shell = saved;
}
