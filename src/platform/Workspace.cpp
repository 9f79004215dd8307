#include "platform/Workspace.h"

#include "platform/DebugLog.h"
#include "platform/Dispatch.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <systemd/sd-bus.h>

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

void revealInFileManager(const fs::path &file, std::function<void(bool)> done) {
    revealInFileManager(std::vector<fs::path>{file}, std::move(done));
}

void revealInFileManager(const std::vector<fs::path> &files, std::function<void(bool)> done) {
    auto tell = [done = std::move(done)](bool shown) mutable {
        if (done)
            Dispatch::onMain([done = std::move(done), shown] { done(shown); });
    };
    if (files.empty()) {
        tell(false);
        return;
    }
    std::vector<QByteArray> encoded;
    for (const fs::path &file : files)
        encoded.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded());
    std::vector<char *> uris;
    for (QByteArray &uri : encoded)
        uris.push_back(uri.data());
    uris.push_back(nullptr);
    // The bus is the one of the caller's environment at the time of the call; the connection and
    // the message are made here (a local socket, nothing waited for), the answer on a worker.
    sd_bus *bus = nullptr;
    sd_bus_message *call = nullptr;
    int r = sd_bus_open_user(&bus);
    if (r >= 0)
        r = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.FileManager1",
                                           "/org/freedesktop/FileManager1",
                                           "org.freedesktop.FileManager1", "ShowItems");
    if (r >= 0)
        r = sd_bus_message_append_strv(call, uris.data());
    if (r >= 0)
        r = sd_bus_message_append(call, "s", "");
    if (r < 0) {
        sd_bus_message_unref(call);
        sd_bus_flush_close_unref(bus);
        tell(false);
        return;
    }
    Dispatch::background([bus, call, tell = std::move(tell)]() mutable {
        sd_bus_message *reply = nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int answered = sd_bus_call(bus, call, 3'000'000, &error, &reply); // three seconds
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        sd_bus_message_unref(call);
        sd_bus_flush_close_unref(bus);
        tell(answered >= 0);
    });
}

void revealOrOpenFolder(const fs::path &file) {
    revealInFileManager(file, [file](bool shown) {
        if (shown)
            return;
        DebugLog::log("workspace: no file manager shows items; opening the folder of " +
                      file.string());
        if (!QDesktopServices::openUrl(
                QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string()))))
            DebugLog::log("workspace: cannot open the folder of " + file.string());
    });
}

bool openURL(const std::string &address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace pictavo::Workspace
