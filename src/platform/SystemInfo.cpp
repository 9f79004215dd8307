/*
 * Reads the system's name, architecture and locale at run time, while the version and build number
 * are fixed by macros at compile time. osVersion hands each os-release text to
 * prettyNameOfOsRelease, which works on the text alone, and falls back on uname.
 */
#include "platform/SystemInfo.h"

#include "platform/AtomicFile.h"

#include <QLocale>
#include <sstream>
#include <sys/utsname.h>

namespace pictavo::SystemInfo {

namespace {

// One value of an os-release line: quotes removed and the shell escapes undone.
std::string osReleaseValue(std::string v) {
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        const char q = v.front();
        v = v.substr(1, v.size() - 2);
        // As in the shell, a backslash escapes only between double quotes.
        if (q == '"') {
            std::string out;
            for (std::size_t i = 0; i < v.size(); ++i) {
                // The character after the backslash is taken as it stands, so two backslashes give
                // one; a backslash at the very end is kept.
                if (v[i] == '\\' && i + 1 < v.size())
                    ++i;
                out += v[i];
            }
            v = out;
        }
    }
    return v;
}

} // namespace

std::optional<std::string> prettyNameOfOsRelease(const std::string &text) {
    std::istringstream in(text);
    std::string line, pretty, name, version;
    while (std::getline(in, line)) {
        // Only the first equals sign splits the line, so a value may contain more.
        const auto eq = line.find('=');
        if (eq == std::string::npos || line.empty() || line[0] == '#')
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = osReleaseValue(line.substr(eq + 1));
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION")
            version = value;
    }
    if (!pretty.empty())
        return pretty;
    // An empty PRETTY_NAME counts as missing. NAME=Foo with VERSION=12 gives "Foo 12".
    if (!name.empty())
        return version.empty() ? name : name + " " + version;
    return std::nullopt;
}

std::string osVersion() {
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::string text;
        // A file that can be read but names nothing also leads on to the next path.
        if (readFile(path, text))
            if (auto pretty = prettyNameOfOsRelease(text))
                return *pretty;
    }
    struct utsname u {};
    if (uname(&u) == 0)
        return std::string("Linux ") + u.release;
    return "Linux";
}

std::string architecture() {
    struct utsname u {};
    if (uname(&u) == 0 && u.machine[0])
        return u.machine;
    return "unknown";
}

std::string localeIdentifier() {
    return QLocale::system().name().toStdString();
}

std::string appVersion() {
#ifdef PICTAVO_VERSION
    return PICTAVO_VERSION;
#else
    return "dev";
#endif
}

std::optional<std::string> appBuild() {
#ifdef PICTAVO_BUILD
    return std::string(PICTAVO_BUILD);
#else
    return std::nullopt;
#endif
}

} // namespace pictavo::SystemInfo
