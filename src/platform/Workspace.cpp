#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

namespace pictavo::Workspace {

namespace fs = std::filesystem;

bool moveToTrash(const fs::path &item, std::string *error) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(item, ec))) {
        if (error)
            *error = "no such item: " + item.string();
        return false;
    }
    QFile file(QString::fromStdString(item.string()));
    if (file.moveToTrash())
        return true;
    if (error)
        *error = file.errorString().toStdString();
    return false;
}

std::optional<fs::path> desktopImageURL() {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"),
                              QStringLiteral("picture-uri")});
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    // gsettings prints a GVariant string: 'file:///usr/share/backgrounds/x.png'
    QString text = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (text.size() >= 2 && text.front() == QLatin1Char('\'') && text.back() == QLatin1Char('\''))
        text = text.mid(1, text.size() - 2).replace(QStringLiteral("\\'"), QStringLiteral("'"));
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text);
    if (!url.isLocalFile())
        return std::nullopt;
    return fs::path(url.toLocalFile().toStdString());
}

bool revealInFileManager(const fs::path &file, std::string *error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (error)
            *error = "no session bus";
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString()}
         << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1500);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (error)
            *error = reply.errorName().toStdString() + ": " + reply.errorMessage().toStdString();
        return false;
    }
    return true;
}

} // namespace pictavo::Workspace
