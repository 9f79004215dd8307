/*
 * Assembles the executable, argv[0], environment and folder for a pane's shell. launch() combines
 * the other functions, and these ask the system only through the functions in Sources, so a caller
 * can supply its own answers. Sources::current() binds them to the process environment, the
 * password database and the installed locales.
 */
#include "editor/terminal/PaneShell.h"

#include "foundation/AppLanguage.h"
#include "foundation/Localization.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/LocalProcess.h"

#include <array>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>

namespace pictavo {

namespace PaneShell {

namespace {
// The UTF-8 locale of an in-app language in its main country.
std::string localeOf(AppLanguage language) {
    // In the order of the enumeration.
    static constexpr std::array<const char *, 14> locales{
        "en_US.UTF-8", "ja_JP.UTF-8", "ko_KR.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8",
        "de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8", "pt_BR.UTF-8", "ru_RU.UTF-8",
        "it_IT.UTF-8", "nl_NL.UTF-8", "pl_PL.UTF-8", "tr_TR.UTF-8"};
    // Checks the length only. The enumerator's value is the index, so a language inserted or moved
    // in the enumeration needs the same change in this table.
    static_assert(locales.size() == AppLanguages::allCases.size());
    return locales[static_cast<std::size_t>(language)];
}
} // namespace

Sources Sources::current() {
    Sources s;
    s.getenv = [](const char *name) -> const char * { return std::getenv(name); };
    s.passwdShell = []() -> std::optional<std::string> {
        const passwd *entry = getpwuid(getuid());
        // An account without an entry or with an empty shell field gives none, and shell() falls
        // through to /bin/sh.
        if (!entry || !entry->pw_shell || !*entry->pw_shell)
            return std::nullopt;
        return std::string(entry->pw_shell);
    };
    s.isExecutable = [](const std::string &path) {
        std::error_code ec;
        // Folders usually carry the execute bit as well, so access() alone would accept them. The
        // error code keeps a failed lookup from throwing.
        return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
    };
    s.localeInstalled = [](const char *name) {
        // Loading the locale into an object of its own tests that it exists without changing the
        // locale of this process.
        const locale_t loaded = newlocale(LC_ALL_MASK, name, locale_t(nullptr));
        if (loaded == locale_t(nullptr))
            return false;
        freelocale(loaded);
        return true;
    };
    s.appLanguageLocale = [] { return localeOf(L10n::shared().language()); };
    s.terminalEnvironment = [] {
        return term::Terminal::getEnvironmentVariables("xterm-256color", true);
    };
    return s;
}

std::string shell(const Sources &sources) {
    // An absolute path is required because a relative one would be looked up from the current
    // directory.
    const auto usable = [&](const std::string &path) {
        return !path.empty() && path.front() == '/' && sources.isExecutable(path);
    };
    if (const char *own = sources.getenv("SHELL"); own && usable(own))
        return own;
    if (auto entry = sources.passwdShell(); entry && usable(*entry))
        return *entry;
    return "/bin/sh";
}

std::string loginArgv0(const std::string &executable) {
    // "/bin/zsh" gives "-zsh"; the leading dash is what tells a shell to act as a login shell.
    return "-" + std::filesystem::path(executable).filename().string();
}

std::optional<std::string> paneLanguage(const Sources &sources) {
    // This source may be left unset, which skips the language step; the other functions of Sources
    // are called without such a test.
    if (sources.appLanguageLocale) {
        const std::string own = sources.appLanguageLocale();
        if (!own.empty() && sources.localeInstalled(own.c_str()))
            return own;
    }
    // A locale the system lacks, or one that is not UTF-8, would leave the shell's programs
    // writing plain ASCII into a UTF-8 terminal.
    const char *user = sources.getenv("LANG");
    // An unset or empty LANG is passed over, and so is an installed locale such as "C" that is not
    // UTF-8.
    if (user && *user && sources.localeInstalled(user) &&
        term::PseudoTerminalHelpers::environmentIsUtf8({std::string("LANG=") + user}))
        return std::string(user);
    return std::nullopt;
}

std::vector<std::string> environment(const Sources &sources, const std::string &sessionId) {
    std::vector<std::string> out = sources.terminalEnvironment();
    if (const std::optional<std::string> language = paneLanguage(sources))
        out.push_back("LANG=" + *language);
    out.push_back("PICTAVO_SESSION_ID=" + sessionId);
    out.push_back("TERM_PROGRAM=ghostty");
    out.push_back("TERM_PROGRAM_VERSION=1.2.2");
    // Without these a program started in the shell reaches neither the display's authority nor
    // the session bus (and so no desktop notification, secret store or file manager).
    for (const char *name : {"XAUTHORITY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"})
        if (const char *value = sources.getenv(name))
            out.push_back(std::string(name) + "=" + value);
    // The order above matters, since the last entry of a name wins: the LANG added here overrides
    // the one from the terminal environment. When paneLanguage() gives none, the earlier one
    // stays.
    return term::PseudoTerminalHelpers::deduplicatedEnvironment(out);
}

PaneShellLaunch launch(const Sources &sources, const std::string &sessionId,
                       const std::filesystem::path &directory) {
    PaneShellLaunch l;
    l.executable = shell(sources);
    l.argv0 = loginArgv0(l.executable);
    l.environment = environment(sources, sessionId);
    l.directory = directory;
    return l;
}

} // namespace PaneShell

} // namespace pictavo
