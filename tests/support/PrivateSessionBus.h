#pragma once

// A session bus of a test's own (dbus-daemon with Debian's session configuration), so that
// nothing reaches the user's bus and no test depends on a bus being free.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace pictavo::test {

class PrivateSessionBus {
public:
    enum class Activation {
        installed, // the services installed on the machine start when called
        none,      // only what the test puts on the bus answers
    };
    explicit PrivateSessionBus(Activation activation = Activation::installed) {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        QString config = QStringLiteral("/usr/share/dbus-1/session.conf");
        if (activation == Activation::none) {
            config = folder_.filePath(QStringLiteral("bus.conf"));
            QFile file(config);
            if (!folder_.isValid() || !file.open(QIODevice::WriteOnly))
                return;
            file.write(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                "busconfig.dtd\">\n<busconfig><type>session</type>"
                "<listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
            file.close(); // written out before the daemon reads it
        }
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config,
                       QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Empty when the daemon could not start.
    const QString &address() const { return address_; }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

} // namespace pictavo::test
