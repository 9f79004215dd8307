#pragma once

#include "platform/portal/PortalRequest.h"
#include "platform/portal/ScreenCastSession.h"

#include <QDBusConnection>
#include <QPointF>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace pictavo::Portal {

// A screen share whose pointer the program may also move and scroll, through
// org.freedesktop.portal.RemoteDesktop: CreateSession on RemoteDesktop, SelectDevices (the
// pointer), SelectSources on ScreenCast with the same session, Start on RemoteDesktop (one
// question to the user for both), then OpenPipeWireRemote. The session lives as long as this
// object: destroying it closes the share and gives the pointer back. Main thread; each request
// keeps the event loop running while the desktop answers.
class RemoteDesktopSession {
public:
    // Whether the desktop's portal offers a pointer to drive at all (asked without a question to
    // the user).
    static bool pointerOffered(const QDBusConnection &bus);

    struct Opened {
        std::unique_ptr<RemoteDesktopSession> session; // null unless `status` is granted
        Answer::Status status = Answer::Status::unavailable;
        std::string error; // English, for the diagnostic log
    };
    // `ask.restoreToken` is an earlier RemoteDesktop share's token (a ScreenCast one is not
    // good here).
    static Opened open(const QDBusConnection &bus, const ScreenCastAsk &ask);

    int takePipeWireFd() { return session_.takePipeWireFd(); }
    const std::vector<ScreenCastStream> &streams() const { return streams_; }
    const QString &restoreToken() const { return restoreToken_; }
    const QString &handle() const { return session_.handle(); }

    // The pointer to `streamPoint` (the stream's own logical pixels, from its top left) on the
    // output of stream `node`.
    void movePointer(std::uint32_t node, QPointF streamPoint);
    // Turns the vertical wheel `steps` notches (positive: the content moves up, as the wheel
    // turned towards the user does).
    void scrollDown(int steps);

private:
    RemoteDesktopSession(QDBusConnection bus, QString handle);
    void notify(const QString &method, const QVariantList &args);

    PortalSession session_;
    std::vector<ScreenCastStream> streams_;
    QString restoreToken_;
};

} // namespace pictavo::Portal
