#include "editor/terminal/PaneShell.h"
#include "editor/terminal/ShellRestartBackoff.h"

#include <gtest/gtest.h>

#include <map>

namespace pictavo {
namespace {

struct FakeShellSources {
    std::map<std::string, std::string> env;
    std::optional<std::string> passwd;
    std::vector<std::string> executables = {"/bin/bash", "/usr/local/bin/fish", "/bin/zsh"};
    bool japanese = true;

    PaneShell::Sources sources() {
        PaneShell::Sources s;
        s.getenv = [this](const char *name) -> const char * {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };
        s.passwdShell = [this] { return passwd; };
        s.isExecutable = [this](const std::string &path) {
            return std::find(executables.begin(), executables.end(), path) != executables.end();
        };
        s.localeInstalled = [this](const char *) { return japanese; };
        s.terminalEnvironment = [] {
            return std::vector<std::string>{"TERM=xterm-256color", "COLORTERM=truecolor",
                                            "LANG=en_US.UTF-8", "USER=me", "HOME=/home/me"};
        };
        return s;
    }
};

TEST(PaneShell, ShellComesFromShellThenPasswdThenBinSh) {
    struct Row {
        std::optional<std::string> shellVariable;
        std::optional<std::string> passwd;
        const char *expected;
        const char *argv0;
    };
    const Row rows[] = {
        {"/usr/local/bin/fish", "/bin/zsh", "/usr/local/bin/fish", "-fish"},
        {std::nullopt, "/bin/zsh", "/bin/zsh", "-zsh"},
        {"bash", "/bin/zsh", "/bin/zsh", "-zsh"},            // not absolute
        {"/opt/missing", "/bin/bash", "/bin/bash", "-bash"}, // not executable
        {"", std::nullopt, "/bin/sh", "-sh"},
        {std::nullopt, "/usr/sbin/nologin-missing", "/bin/sh", "-sh"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expected);
        FakeShellSources fake;
        if (row.shellVariable)
            fake.env["SHELL"] = *row.shellVariable;
        fake.passwd = row.passwd;
        const auto launch = PaneShell::launch(fake.sources(), "ID", "/work");
        EXPECT_EQ(launch.executable, row.expected);
        EXPECT_EQ(launch.argv0, row.argv0);
        EXPECT_EQ(launch.directory, "/work");
    }
}

TEST(PaneShell, EnvironmentIsThePackagesListThenThePanesThenTheSessionsOnePerName) {
    FakeShellSources fake;
    fake.env = {{"XAUTHORITY", "/run/x/auth"},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/bus"},
                {"PATH", "/usr/bin"}};
    EXPECT_EQ(PaneShell::environment(fake.sources(), "AB-12"),
              (std::vector<std::string>{"TERM=xterm-256color", "COLORTERM=truecolor",
                                        "LANG=ja_JP.UTF-8", "USER=me", "HOME=/home/me",
                                        "PICTAVO_SESSION_ID=AB-12", "TERM_PROGRAM=ghostty",
                                        "TERM_PROGRAM_VERSION=1.2.2", "XAUTHORITY=/run/x/auth",
                                        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/bus"}));
    fake.japanese = false;
    fake.env = {{"XDG_RUNTIME_DIR", "/run/user/1"}};
    const auto without = PaneShell::environment(fake.sources(), "X");
    EXPECT_EQ(without[2], "LANG=en_US.UTF-8");
    EXPECT_EQ(without.back(), "XDG_RUNTIME_DIR=/run/user/1");
    EXPECT_EQ(without.size(), 9u);
}

TEST(ShellRestartBackoff, QuickExitsDoubleTheWaitUpToHalfAMinuteAndALongRunResetsIt) {
    ShellRestartBackoff backoff;
    double now = 100;
    std::vector<double> delays;
    for (int i = 0; i < 7; ++i) {
        backoff.started(now);
        now += 0.2;
        delays.push_back(backoff.delayAfterExit(now));
        now += delays.back();
    }
    EXPECT_EQ(delays, (std::vector<double>{1, 2, 4, 8, 16, 30, 30}));
    backoff.started(now);
    EXPECT_EQ(backoff.delayAfterExit(now + 5.0), 1.0);
    backoff.started(now + 10);
    EXPECT_EQ(backoff.delayAfterExit(now + 10.5), 1.0);
}

} // namespace
} // namespace pictavo
