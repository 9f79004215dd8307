#include "cloud/SchemeHandler.h"

#include "platform/AtomicFile.h"
#include "platform/DesktopEntry.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QProcess>

namespace pictavo::SchemeHandler {

// The path is quoted for the Exec line, and the desktop puts the address in place of %u.
// ensureRegistered compares this text whole, so any change here rewrites the entry on the next
// call.
std::string entryText(const std::filesystem::path &program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Pictavo\n"
           "Comment=Completes the Pictavo cloud sign-in\n"
           "Icon=com.zantrel.Pictavo\n"
           "Exec=" +
           DesktopEntry::execQuoted(program.string()) +
           " %u\n"
           "NoDisplay=true\n"
           "Terminal=false\n"
           "MimeType=x-scheme-handler/pictavo;\n";
}

bool ensureRegistered(std::string *why, const std::filesystem::path &given) {
    std::filesystem::path program = given;
    if (program.empty())
        program = QCoreApplication::applicationFilePath().toStdString();
    // A line break in the path would end the Exec line and start another line of the entry.
    if (program.empty() || !program.is_absolute() ||
        program.string().find_first_of("\n\r") != std::string::npos) {
        if (why)
            *why = "the program's path is unknown";
        return false;
    }
    const std::filesystem::path folder = Folders::dataHome() / "applications";
    const std::filesystem::path entry = folder / entryName;
    const std::string text = entryText(program);
    std::string existing;
    if (!readFile(entry, existing) || existing != text) {
        // The error code is not looked at: if the folder could not be made, the write below fails
        // and gives the reason.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!writeFileAtomically(entry, text, why))
            return false;
    }
    // A query that fails or takes over five seconds is no error; the default is then simply set.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QString::fromLatin1(mimeType)});
    // The installed program's own entry handles the scheme as well as ours does.
    if (query.waitForFinished(5000)) {
        const QByteArray handler = query.readAllStandardOutput().trimmed();
        if (handler == QByteArray(entryName) || handler == QByteArray(DesktopEntry::installedName))
            return true;
    }
    QProcess set;
    set.start(
        QStringLiteral("xdg-mime"),
        {QStringLiteral("default"), QString::fromLatin1(entryName), QString::fromLatin1(mimeType)});
    // waitForFinished is also false when xdg-mime could not be started.
    if (!set.waitForFinished(5000) || set.exitStatus() != QProcess::NormalExit ||
        set.exitCode() != 0) {
        if (why)
            *why = "xdg-mime default failed";
        return false;
    }
    return true;
}

} // namespace pictavo::SchemeHandler
