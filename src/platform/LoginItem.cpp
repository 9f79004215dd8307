#include "platform/LoginItem.h"

#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <system_error>

namespace pictavo::LoginItem {

std::filesystem::path entryPath() {
    return Folders::configHome() / "autostart" / "pictavo.desktop";
}

bool isEnabled() {
    std::string text;
    if (!readFile(entryPath(), text))
        return false;
    return text.find("\nHidden=true") == std::string::npos;
}

std::string entryText(const std::string &program) {
    // Exec= takes a quoted argument in which ", `, $ and \ are escaped with a backslash; the
    // backslash itself is then escaped once more by the string rules of the format.
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '\n' || c == '\r')
            continue;
        if (c == '\\')
            quoted += "\\\\\\\\";
        else if (c == '"' || c == '`' || c == '$')
            quoted += std::string("\\\\") + c;
        else
            quoted += c;
    }
    quoted += "\"";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Pictavo\n"
           "Exec=" +
           quoted +
           "\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool setEnabled(bool enabled, std::string *error) {
    const auto path = entryPath();
    std::error_code ec;
    if (!enabled) {
        std::filesystem::remove(path, ec);
        if (ec) {
            if (error)
                *error = ec.message();
            DebugLog::log("login item: cannot remove " + path.string() + ": " + ec.message());
            return false;
        }
        return true;
    }
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        if (error)
            *error = ec.message();
        DebugLog::log("login item: cannot create " + path.parent_path().string() + ": " +
                      ec.message());
        return false;
    }
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    std::string why;
    if (!writeFileAtomically(path, entryText(program), &why)) {
        if (error)
            *error = why;
        DebugLog::log("login item: cannot write " + path.string() + ": " + why);
        return false;
    }
    return true;
}

} // namespace pictavo::LoginItem
