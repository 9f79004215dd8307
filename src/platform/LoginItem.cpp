#include "platform/LoginItem.h"

#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/DesktopEntry.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <sstream>
#include <system_error>

namespace pictavo::LoginItem {

namespace {

// The name earlier versions gave the entry: still read, and removed when the item is turned off.
constexpr const char *earlierEntryName = "pictavo.desktop";

std::filesystem::path autostartFolder() {
    return Folders::configHome() / "autostart";
}

// The value of `key` in the entry's main group, as written (no locale suffix).
std::string valueOf(const std::string &text, const std::string &key) {
    std::istringstream in(text);
    std::string line;
    bool mainGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            mainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!mainGroup || line.compare(0, key.size(), key) != 0)
            continue;
        std::size_t at = key.size();
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at < line.size() && line[at] == '=') {
            ++at;
            while (at < line.size() && line[at] == ' ')
                ++at;
            return line.substr(at);
        }
    }
    return {};
}

bool removeEntry(const std::filesystem::path &path, std::string *error) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!ec)
        return true;
    if (error)
        *error = ec.message();
    DebugLog::log("login item: cannot remove " + path.string() + ": " + ec.message());
    return false;
}

} // namespace

std::filesystem::path entryPath() {
    return autostartFolder() / entryName;
}

bool entryStarts(const std::string &text) {
    if (text.find("[Desktop Entry]") == std::string::npos)
        return false;
    return valueOf(text, "Hidden") != "true" &&
           valueOf(text, "X-GNOME-Autostart-enabled") != "false";
}

bool isEnabled() {
    for (const auto &path : {entryPath(), autostartFolder() / earlierEntryName}) {
        std::string text;
        if (readFile(path, text) && entryStarts(text))
            return true;
    }
    return false;
}

std::string entryText(const std::string &program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Pictavo\n"
           "Comment=Starts Pictavo in the system tray at login\n"
           "Icon=com.zantrel.Pictavo\n"
           "Exec=" +
           DesktopEntry::execQuoted(program) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool setEnabled(bool enabled, std::string *error) {
    const auto path = entryPath();
    if (!enabled)
        return removeEntry(path, error) && removeEntry(autostartFolder() / earlierEntryName, error);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        if (error)
            *error = ec.message();
        DebugLog::log("login item: cannot create " + path.parent_path().string() + ": " +
                      ec.message());
        return false;
    }
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    if (program.empty()) {
        if (error)
            *error = "the program's path is unknown";
        DebugLog::log("login item: the program's path is unknown");
        return false;
    }
    std::string why;
    if (!writeFileAtomically(path, entryText(program), &why)) {
        if (error)
            *error = why;
        DebugLog::log("login item: cannot write " + path.string() + ": " + why);
        return false;
    }
    // One entry only: the one under the earlier name would start a second copy.
    removeEntry(autostartFolder() / earlierEntryName, nullptr);
    return true;
}

} // namespace pictavo::LoginItem
