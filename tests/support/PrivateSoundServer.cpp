/*
 * Runs a pulseaudio process whose socket, home and runtime folder share one temporary folder, and
 * points clients at it through PULSE_SERVER. The constructor waits only for the process to start,
 * which can be before the socket accepts anyone, so answers() tells when clients can connect.
 */
#include "PrivateSoundServer.h"

namespace pictavo::test {

PrivateSoundServer::PrivateSoundServer() {
    socket_ = dir_.path() + QStringLiteral("/native");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    env.remove(QStringLiteral("DISPLAY")); // no X11 cookie module
    server_.setProcessEnvironment(env);
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With -n the default startup script is skipped, so just the two modules named here are loaded
    // at start.
    server_.start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
         QStringLiteral("--log-level=error"), QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket_),
         QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=pictavo_test")});
    started_ = server_.waitForStarted(5000);
}

PrivateSoundServer::~PrivateSoundServer() {
    server_.kill();
    // Waits for the process to end because dir_, which holds the socket, is removed right after.
    server_.waitForFinished(3000);
}

bool PrivateSoundServer::answers() const {
    QProcess info;
    info.setProcessEnvironment(clientEnvironment());
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    // A pactl that is missing, crashes, exits non-zero or takes over three seconds gives false.
    return info.waitForFinished(3000) && info.exitStatus() == QProcess::NormalExit &&
           info.exitCode() == 0;
}

QProcessEnvironment PrivateSoundServer::clientEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), address());
    return env;
}

} // namespace pictavo::test
