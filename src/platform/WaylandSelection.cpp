/*
 * Hands clipboard bytes to a copier process through its standard input and reports whether it
 * exited cleanly. The exit, a failed start and the timeout all lead to one shared finishing step,
 * so the first of them decides the answer and later ones are ignored. The call returns without
 * waiting for the answer, and the process object is deleted after it.
 */
#include "platform/WaylandSelection.h"

#include "platform/DebugLog.h"
#include "platform/Session.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

namespace pictavo::WaylandSelection {

// Looked up on the first call and kept, so a copier installed later is not noticed until the
// program restarts.
QString program() {
    static const QString found = Session::isWayland()
                                     ? QStandardPaths::findExecutable(QStringLiteral("wl-copy"))
                                     : QString();
    return found;
}

void offer(const QString &copier, QByteArray bytes, const QString &mimeType,
           std::function<void(bool taken)> done) {
    auto *process = new QProcess(QCoreApplication::instance());
    // The copier stays behind to serve the selection: it must hold none of our pipes open.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Shared by the copies of `finish` in the three callbacks: killing the process on timeout also
    // brings a finished() signal, which must not call `done` again.
    auto told = std::make_shared<bool>(false);
    auto finish = [process, told, done = std::move(done)](bool taken, const std::string &why) {
        if (*told)
            return;
        *told = true;
        if (!taken)
            DebugLog::log("clipboard: wl-copy did not take the selection — " + why);
        if (done)
            done(taken);
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process,
                     [finish](int code, QProcess::ExitStatus status) {
                         finish(status == QProcess::NormalExit && code == 0,
                                "exit status " + std::to_string(code));
                     });
    // Only a failed start is handled here, because finished() is not emitted for it; a crash
    // arrives there as CrashExit.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [finish, process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             finish(false, process->errorString().toStdString());
                     });
    QTimer::singleShot(kOfferTimeoutMs, process, [process, finish] {
        process->kill();
        finish(false, "no answer in time");
    });
    process->start(copier, {QStringLiteral("--type"), mimeType});
    process->write(bytes);
    // The end of input tells the copier that it has all the bytes; QProcess closes the channel
    // only after writing what is still buffered.
    process->closeWriteChannel();
}

} // namespace pictavo::WaylandSelection
