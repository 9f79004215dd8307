#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// What a terminal pane starts: the user's login shell with the pane's environment.
struct PaneShellLaunch {
    std::string executable;
    // "-" and the shell's base name: the shell runs as a login shell.
    std::string argv0;
    std::vector<std::string> environment;
    std::filesystem::path directory;
};

namespace PaneShell {

// Where the values come from; `current()` reads this process and the system.
struct Sources {
    std::function<const char *(const char *name)> getenv;
    // The user's shell in the password database, when it names one.
    std::function<std::optional<std::string>()> passwdShell;
    std::function<bool(const std::string &path)> isExecutable;
    std::function<bool(const char *locale)> localeInstalled;
    // The locale of the in-app language ("de_DE.UTF-8" for German).
    std::function<std::string()> appLanguageLocale;
    // The package's terminal environment (TERM, COLORTERM, LANG, the user's names, HOME).
    std::function<std::vector<std::string>()> terminalEnvironment;

    static Sources current();
};

// $SHELL, else the password database's shell, else /bin/sh; only an absolute path to an
// executable file is taken.
std::string shell(const Sources &sources);
std::string loginArgv0(const std::string &executable);

// The LANG the shell gets in place of the package's: the in-app language's locale when it is
// installed, else the user's own LANG when it names an installed UTF-8 locale, else none (the
// package's choice stays).
std::optional<std::string> paneLanguage(const Sources &sources);

// The terminal environment, then the pane's entries (`paneLanguage`, the session id, the
// terminal program's name and version), then the desktop session's XAUTHORITY, XDG_RUNTIME_DIR
// and DBUS_SESSION_BUS_ADDRESS when set; one entry per name, the last one's value in the first
// one's place.
std::vector<std::string> environment(const Sources &sources, const std::string &sessionId);

PaneShellLaunch launch(const Sources &sources, const std::string &sessionId,
                       const std::filesystem::path &directory);

} // namespace PaneShell

} // namespace pictavo
