/*
 * Works out the user's folders from the environment, with fixed places under the home folder as
 * defaults. The four base folders go through xdg(), and the application's own paths are joined
 * onto those. Paths are computed afresh on each call, and nothing here creates a folder or checks
 * that it exists.
 */
#include "platform/Folders.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace pictavo::Folders {

namespace fs = std::filesystem;

namespace {

fs::path xdg(const char *name, const char *fallback) {
    const char *v = std::getenv(name);
    // The XDG rules ignore relative paths.
    if (v && *v && v[0] == '/')
        return v;
    return home() / fallback;
}

// Expands one value of user-dirs.dirs: "$HOME/Desktop" or an absolute path, in quotes.
std::optional<fs::path> parseUserDir(std::string value) {
    // Quotes come off only as a pair; the size test keeps a lone quote from counting as both ends.
    // A value still starting with a quote is refused below.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) {
        std::string rest = value.substr(5);
        // Joining a path that starts with a slash would replace the home folder: home() /
        // "/Desktop" is "/Desktop".
        while (!rest.empty() && rest.front() == '/')
            rest.erase(rest.begin());
        // "$HOME/" alone means the home folder itself, which the XDG rules do not allow here.
        if (rest.empty())
            return std::nullopt;
        return home() / rest;
    }
    if (!value.empty() && value.front() == '/')
        return fs::path(value);
    return std::nullopt;
}

} // namespace

// An empty HOME counts as unset. The password database is asked next, and /tmp is the last resort.
fs::path home() {
    if (const char *h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

fs::path configHome() {
    return xdg("XDG_CONFIG_HOME", ".config");
}
fs::path dataHome() {
    return xdg("XDG_DATA_HOME", ".local/share");
}
fs::path cacheHome() {
    return xdg("XDG_CACHE_HOME", ".cache");
}
fs::path stateHome() {
    return xdg("XDG_STATE_HOME", ".local/state");
}

fs::path applicationSupport() {
    return dataHome();
}
fs::path bundleIdentifierFolder() {
    return dataHome() / bundleIdentifier;
}
fs::path productFolder() {
    return dataHome() / productName;
}
fs::path controlTokenFile() {
    return productFolder() / "control.token";
}
fs::path cacheFolder() {
    return cacheHome() / bundleIdentifier;
}
fs::path logsFolder() {
    return stateHome() / productName / "Logs";
}
fs::path defaultsFile() {
    return configHome() / bundleIdentifier / "defaults.json";
}

fs::path desktop() {
    std::ifstream in(configHome() / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string prefix = "XDG_DESKTOP_DIR=";
        if (line.rfind(prefix, 0) != 0)
            continue;
        // The first usable entry wins; an unusable one does not end the search. A missing file
        // yields no lines and so leads to the default below.
        if (auto dir = parseUserDir(line.substr(prefix.size())))
            return *dir;
    }
    return home() / "Desktop";
}

} // namespace pictavo::Folders
