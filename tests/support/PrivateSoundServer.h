#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace pictavo::test {

// A PulseAudio server of the test's own, with one null sink ("pictavo_test") whose monitor
// records what is played to it: sound reaches a real server without touching the desktop's.
class PrivateSoundServer {
public:
    PrivateSoundServer();
    ~PrivateSoundServer();
    bool started() const { return started_; }
    QString address() const { return QStringLiteral("unix:") + socket_; }
    // Whether clients can talk to the server yet.
    bool answers() const;
    // The process environment with PULSE_SERVER set to this server.
    QProcessEnvironment clientEnvironment() const;

private:
    QTemporaryDir dir_;
    QString socket_;
    QProcess server_;
    bool started_ = false;
};

} // namespace pictavo::test
