#pragma once

#include "platform/portal/DesktopPicture.h"
#include "platform/portal/PortalRequest.h"
#include "platform/portal/PortalSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::Portal {

// How long the desktop may take to share a screen: its chooser waits for the user.
inline constexpr std::chrono::milliseconds kScreenCastTimeout{120000};
// A call that asks nobody (a property, the PipeWire socket) answers at once or not at all.
inline constexpr std::chrono::milliseconds kScreenCastCallTimeout{5000};

// The source type bits of the portal (its AvailableSourceTypes and a stream's source_type).
inline constexpr std::uint32_t kMonitorSource = 1, kWindowSource = 2;

// What a screen share is asked for.
struct ScreenCastAsk {
    bool monitor = true; // a whole output
    bool window = false; // one window (where the desktop offers it)
    bool showCursor = true;
    // Whether the desktop may remember the choice (from portal version 4). A window picked for
    // one capture is asked for afresh each time: the next capture may want another window.
    bool persist = true;
    // The token of an earlier share the desktop allowed, so that it need not ask again; empty
    // for the first. A token the desktop no longer knows only means that it asks.
    QString restoreToken;
    std::chrono::milliseconds timeout = kScreenCastTimeout;

    // One window, chosen afresh each time.
    static ScreenCastAsk oneWindow(bool showCursor);
};

// One stream the desktop shares: a PipeWire node, and where its output lies on the desktop.
struct ScreenCastStream {
    std::uint32_t node = 0;
    QPoint position; // desktop points; meaningful when hasPosition
    QSize size;      // desktop points; meaningful when hasSize
    bool hasPosition = false;
    bool hasSize = false;
    std::uint32_t sourceType = 0; // 1 monitor, 2 window, 4 virtual; 0 when not said
};

// How the pointer reaches the frames.
enum class ScreenCastCursor {
    hidden,   // not in the frames (asked for, or the desktop offers nothing else)
    embedded, // drawn into the frames by the desktop
    metadata, // beside the frames, as the stream's cursor metadata
};

// A screen share through org.freedesktop.portal.ScreenCast: CreateSession, SelectSources,
// Start (the desktop's chooser, unless a restore token spares it), then OpenPipeWireRemote.
// The session lives as long as this object: destroying it closes the share. Main thread; each
// request keeps the event loop running while the desktop answers.
class ScreenCastSession {
public:
    struct Opened {
        std::unique_ptr<ScreenCastSession> session; // null unless `status` is granted
        Answer::Status status = Answer::Status::unavailable;
        std::string error; // English, for the diagnostic log
    };
    static Opened open(const QDBusConnection &bus, const ScreenCastAsk &ask);

    // The PipeWire socket the portal opened for this share; owned here until taken (-1 then).
    int pipeWireFd() const { return session_.pipeWireFd(); }
    int takePipeWireFd() { return session_.takePipeWireFd(); }
    const std::vector<ScreenCastStream> &streams() const { return streams_; }
    // The token that spares the next share the desktop's question; empty when it gave none.
    const QString &restoreToken() const { return restoreToken_; }
    ScreenCastCursor cursor() const { return cursor_; }
    const QString &handle() const { return session_.handle(); }

private:
    ScreenCastSession(QDBusConnection bus, QString handle);

    PortalSession session_;
    std::vector<ScreenCastStream> streams_;
    QString restoreToken_;
    ScreenCastCursor cursor_ = ScreenCastCursor::hidden;
};

// The source types the desktop's ScreenCast portal offers (a bit mask: 1 monitor, 2 window,
// 4 virtual); none, with `error` set, where no ScreenCast portal answers.
std::optional<std::uint32_t> offeredSourceTypes(const QDBusConnection &bus, std::string *error);

// The cursor mode to ask for among those the desktop offers (a bit mask: 1 hidden, 2 embedded,
// 4 metadata): embedded where offered, else metadata, else hidden; hidden when none is wanted.
std::uint32_t chooseCursorMode(std::uint32_t offered, bool showCursor);

// Where the output a stream shows lies in the desktop's pixels: its place and size from the
// portal, in points, times the layout's pixels a point; the only output when the portal says
// neither; empty when it cannot be told.
QRect desktopPixelsOf(const ScreenCastStream &stream, const DesktopLayout &layout);

// The pieces a session shared with another portal interface (RemoteDesktop) is made of too.
// A method call whose reply comes from the portal itself, the event loop running meanwhile; an
// error reply (or none in time) comes back as an error message.
QDBusMessage callPortal(const QDBusConnection &bus, QDBusMessage call,
                        std::chrono::milliseconds timeout);
// A number property of one of the portal's interfaces; none with `error` set when it has none.
std::optional<std::uint32_t> portalProperty(const QDBusConnection &bus, const QString &interface,
                                            const QString &name, std::string *error);
// The `streams` answer of Start: a(ua{sv}). Anything else is no answer.
std::optional<std::vector<ScreenCastStream>> screenCastStreamsOf(const QVariant &value);
// CreateSession of `interface` (ScreenCast, RemoteDesktop): granted with `handle` set to the new
// session's object path, else the reason.
Answer createSession(const QDBusConnection &bus, const QString &interface, QString *handle);
// The PipeWire socket of the session `sessionHandle`, a descriptor of our own closed on exec;
// -1 with `error` set when the portal gives none.
int openPipeWireRemote(const QDBusConnection &bus, const QString &sessionHandle,
                       std::string *error);

} // namespace pictavo::Portal
