/*
 * Checks which shell a pane starts, the environment it receives, and how long the pane waits
 * before starting it again. The machine is reached only through a set of source functions, which
 * the tests fill from plain fields, so the results do not depend on the installed shells, locales
 * or session variables. The backoff takes its times as arguments, so its waits are computed
 * without sleeping.
 */
#include "editor/terminal/PaneShell.h"
#include "editor/terminal/ShellRestartBackoff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace pictavo {
namespace {

// Holds the answers a machine would give. The functions from sources() capture this object, so it
// must outlive them, and later changes to its fields show in their answers.
struct FakeShellSources {
    std::map<std::string, std::string> env;
    std::optional<std::string> passwd;
    std::vector<std::string> executables = {"/bin/bash", "/usr/local/bin/fish", "/bin/zsh"};
    std::set<std::string> installed = {"C", "en_US.UTF-8", "ja_JP.UTF-8"};
    std::string appLocale = "ja_JP.UTF-8";

    PaneShell::Sources sources() {
        PaneShell::Sources s;
        s.getenv = [this](const char *name) -> const char * {
            const auto it = env.find(name);
            // An unset variable gives null, as the C getenv does, and one set to nothing gives an
            // empty string. The pointer refers to the map's own string, so it is good only until
            // that entry changes.
            return it == env.end() ? nullptr : it->second.c_str();
        };
        s.passwdShell = [this] { return passwd; };
        s.isExecutable = [this](const std::string &path) {
            return std::find(executables.begin(), executables.end(), path) != executables.end();
        };
        s.localeInstalled = [this](const char *name) { return installed.count(name) > 0; };
        s.appLanguageLocale = [this] { return appLocale; };
        // The package's list already carries a LANG, in third place; the language rules replace
        // that entry or leave it alone.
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
    // A SHELL that is relative, empty or not executable falls through to the passwd entry, and a
    // bad entry there to /bin/sh. That last choice is used without a check: /bin/sh is not among
    // the fake's executables and is still expected. The dash before the base name in argv0 tells
    // the program to act as a login shell.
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
        // Left out of the map when there is no value, so that an unset SHELL and an empty one stay
        // separate cases.
        if (row.shellVariable)
            fake.env["SHELL"] = *row.shellVariable;
        fake.passwd = row.passwd;
        const auto launch = PaneShell::launch(fake.sources(), "ID", "/work");
        EXPECT_EQ(launch.executable, row.expected);
        EXPECT_EQ(launch.argv0, row.argv0);
        EXPECT_EQ(launch.directory, "/work");
    }
}

// The shell speaks the user's language: the in-app language's locale when the system has it,
// else the user's own LANG when it is an installed UTF-8 locale, else the package's LANG.
TEST(PaneShell, LangIsTheAppLanguagesLocaleElseTheUsersOwn) {
    struct Row {
        const char *name;
        const char *appLocale;
        std::optional<std::string> userLang;
        std::set<std::string> installed;
        const char *lang;
    };
    // The "fr_FR.utf8" row shows that the other spelling of UTF-8 is accepted and passed on
    // unchanged. The "C" row is installed yet turned down, because its name does not say UTF-8.
    const Row rows[] = {
        {"English app beside an installed Japanese locale",
         "en_US.UTF-8",
         "ja_JP.UTF-8",
         {"en_US.UTF-8", "ja_JP.UTF-8"},
         "LANG=en_US.UTF-8"},
        {"Japanese app",
         "ja_JP.UTF-8",
         "de_DE.UTF-8",
         {"ja_JP.UTF-8", "de_DE.UTF-8"},
         "LANG=ja_JP.UTF-8"},
        {"app language not installed: the user's",
         "de_DE.UTF-8",
         "fr_FR.utf8",
         {"fr_FR.utf8", "ja_JP.UTF-8"},
         "LANG=fr_FR.utf8"},
        {"neither installed: the package's",
         "de_DE.UTF-8",
         "fr_FR.UTF-8",
         {"ja_JP.UTF-8"},
         "LANG=en_US.UTF-8"},
        {"the user's is not UTF-8: the package's",
         "de_DE.UTF-8",
         "C",
         {"C", "ja_JP.UTF-8"},
         "LANG=en_US.UTF-8"},
        {"no LANG: the package's",
         "ko_KR.UTF-8",
         std::nullopt,
         {"ja_JP.UTF-8"},
         "LANG=en_US.UTF-8"},
    };
    for (const Row &row : rows) {
        FakeShellSources fake;
        fake.appLocale = row.appLocale;
        fake.installed = row.installed;
        if (row.userLang)
            fake.env["LANG"] = *row.userLang;
        const auto env = PaneShell::environment(fake.sources(), "ID");
        // Finding the right entry is not enough: with two LANG entries, the one that counts would
        // depend on the program reading the list.
        EXPECT_EQ(std::count_if(env.begin(), env.end(),
                                [](const std::string &e) { return e.rfind("LANG=", 0) == 0; }),
                  1)
            << row.name;
        EXPECT_NE(std::find(env.begin(), env.end(), row.lang), env.end()) << row.name;
    }
}

TEST(PaneShell, EnvironmentIsThePackagesListThenThePanesThenTheSessionsOnePerName) {
    FakeShellSources fake;
    // PATH is absent from the expected list, so session variables are not copied wholesale.
    // XAUTHORITY comes before DBUS_SESSION_BUS_ADDRESS, an order that is not the map's sorted one.
    fake.env = {{"XAUTHORITY", "/run/x/auth"},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/bus"},
                {"PATH", "/usr/bin"}};
    EXPECT_EQ(PaneShell::environment(fake.sources(), "AB-12"),
              (std::vector<std::string>{"TERM=xterm-256color", "COLORTERM=truecolor",
                                        "LANG=ja_JP.UTF-8", "USER=me", "HOME=/home/me",
                                        "PICTAVO_SESSION_ID=AB-12", "TERM_PROGRAM=ghostty",
                                        "TERM_PROGRAM_VERSION=1.2.2", "XAUTHORITY=/run/x/auth",
                                        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/bus"}));
    // With the app's locale gone and no LANG in the session, the package's own value stays in its
    // place at index 2.
    fake.installed.erase("ja_JP.UTF-8");
    fake.env = {{"XDG_RUNTIME_DIR", "/run/user/1"}};
    const auto without = PaneShell::environment(fake.sources(), "X");
    EXPECT_EQ(without[2], "LANG=en_US.UTF-8");
    EXPECT_EQ(without.back(), "XDG_RUNTIME_DIR=/run/user/1");
    // Five entries from the package, three from the pane and one from the session.
    EXPECT_EQ(without.size(), 9u);
}

TEST(ShellRestartBackoff, QuickExitsDoubleTheWaitUpToHalfAMinuteAndALongRunResetsIt) {
    ShellRestartBackoff backoff;
    double now = 100;
    std::vector<double> delays;
    // Each shell lives 0.2 seconds and the next one starts when the wait is over. The sixth wait
    // would be 32 seconds and is held at 30, as is the seventh.
    for (int i = 0; i < 7; ++i) {
        backoff.started(now);
        now += 0.2;
        delays.push_back(backoff.delayAfterExit(now));
        now += delays.back();
    }
    EXPECT_EQ(delays, (std::vector<double>{1, 2, 4, 8, 16, 30, 30}));
    backoff.started(now);
    // A run of five seconds is long enough to count as a good one, so the wait falls from 30
    // seconds back to 1.
    EXPECT_EQ(backoff.delayAfterExit(now + 5.0), 1.0);
    backoff.started(now + 10);
    // This run lasts only half a second, yet it waits 1 second and not 2: after the reset the
    // doubling starts afresh.
    EXPECT_EQ(backoff.delayAfterExit(now + 10.5), 1.0);
}

} // namespace
} // namespace pictavo
