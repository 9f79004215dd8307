#pragma once

#include <QDBusConnection>
#include <QString>

namespace pictavo::Portal {

// What a portal session object lends the program for as long as it lives: the session's handle on
// the bus and, for a share, the PipeWire remote's descriptor. Destroying it closes the descriptor
// and ends the session on the desktop's side (the Close is not awaited).
class PortalSession {
public:
    PortalSession(QDBusConnection bus, QString handle);
    ~PortalSession();
    PortalSession(const PortalSession &) = delete;
    PortalSession &operator=(const PortalSession &) = delete;

    // A handle on the same connection (a copy of a connection is the connection).
    QDBusConnection bus() const { return bus_; }
    const QString &handle() const { return handle_; }

    int pipeWireFd() const { return fd_; }
    // The descriptor becomes this session's to close (an earlier one is closed first).
    void holdPipeWireFd(int fd);
    // The descriptor becomes the caller's to close.
    int takePipeWireFd();

private:
    QDBusConnection bus_;
    QString handle_;
    int fd_ = -1;
};

} // namespace pictavo::Portal
