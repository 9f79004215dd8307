/*
 * Owns a portal session's handle and, optionally, a PipeWire descriptor, and releases both on
 * destruction.
 */
#include "platform/portal/PortalSession.h"

#include "platform/portal/PortalRequest.h"

#include <QDBusMessage>
#include <unistd.h>

namespace pictavo::Portal {

PortalSession::PortalSession(QDBusConnection bus, QString handle)
    : bus_(std::move(bus)), handle_(std::move(handle)) {}

PortalSession::~PortalSession() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!handle_.isEmpty() && bus_.isConnected())
        bus_.asyncCall(QDBusMessage::createMethodCall(
            kService, handle_, QStringLiteral("org.freedesktop.portal.Session"),
            QStringLiteral("Close")));
}

void PortalSession::holdPipeWireFd(int fd) {
    // Handing in the descriptor already held must not close it, hence the comparison.
    if (fd_ >= 0 && fd_ != fd)
        ::close(fd_);
    fd_ = fd;
}

int PortalSession::takePipeWireFd() {
    const int fd = fd_;
    // Forgetting the descriptor keeps the destructor from closing what the caller now owns.
    fd_ = -1;
    return fd;
}

} // namespace pictavo::Portal
