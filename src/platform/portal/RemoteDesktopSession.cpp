/*
 * Opens a remote desktop session that lends the program a pointer together with a shared monitor,
 * then sends pointer events into it. open() first checks what the desktop offers, then goes
 * through CreateSession, SelectDevices, SelectSources and Start in that order, and last fetches
 * the PipeWire descriptor. All these steps work on one session handle, though they are spread over
 * the RemoteDesktop and ScreenCast interfaces. The pointer methods go through notify(), which does
 * not wait for the desktop.
 */
#include "platform/portal/RemoteDesktopSession.h"

#include "platform/DebugLog.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>

namespace pictavo::Portal {

namespace {

const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kRemoteScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

// The device bits of SelectDevices and the source bits of SelectSources.
constexpr std::uint32_t kLentPointer = 2;
constexpr std::uint32_t kRemoteMonitor = 1;
// The vertical axis of NotifyPointerAxisDiscrete.
constexpr std::uint32_t kVerticalAxis = 0;
// A wheel turned further than this in one call is not a scroll step.
constexpr int kMaxWheelSteps = 100;

// Puts the step's name before the answer's error: "Start: ..." or plain "Start" when there is no
// text.
std::string failed(const char *step, const Answer &answer) {
    return std::string(step) + (answer.error.empty() ? std::string() : ": " + answer.error);
}

} // namespace

bool RemoteDesktopSession::pointerOffered(const QDBusConnection &bus) {
    if (!bus.isConnected())
        return false;
    std::string error;
    const std::optional<std::uint32_t> devices =
        portalProperty(bus, kRemoteDesktop, QStringLiteral("AvailableDeviceTypes"), &error);
    // A property that could not be read counts as no pointer.
    return devices && (*devices & kLentPointer);
}

RemoteDesktopSession::RemoteDesktopSession(QDBusConnection bus, QString handle)
    : session_(std::move(bus), std::move(handle)) {}

RemoteDesktopSession::Opened RemoteDesktopSession::open(const QDBusConnection &bus,
                                                        const ScreenCastAsk &ask) {
    Opened out;
    // Every early return goes through here, so a failed result carries no session, and a session
    // already created is closed by its destructor.
    const auto fail = [&out](Answer::Status status, std::string error) {
        out.session.reset(); // closes the session the portal made, if any
        out.status = status;
        out.error = std::move(error);
        return std::move(out);
    };
    if (!bus.isConnected())
        return fail(Answer::Status::unavailable, "no session bus to reach the desktop portal");
    std::string error;
    const std::optional<std::uint32_t> devices =
        portalProperty(bus, kRemoteDesktop, QStringLiteral("AvailableDeviceTypes"), &error);
    if (!devices)
        return fail(Answer::Status::unavailable, error);
    // Tests the pointer's bit, not equality, as a desktop may offer several devices: 3 passes, 1
    // does not.
    if (!(*devices & kLentPointer))
        return fail(Answer::Status::unavailable,
                    "the desktop lends no pointer (it offers " + std::to_string(*devices) + ")");
    // An unreadable property becomes 0 and so fails the test below like a desktop that shares no
    // monitor.
    const std::uint32_t sourceTypes =
        portalProperty(bus, kRemoteScreenCast, QStringLiteral("AvailableSourceTypes"), &error)
            .value_or(0);
    if (!(sourceTypes & kRemoteMonitor))
        return fail(Answer::Status::unavailable, "the desktop shares no screen with a pointer");
    // Unlike the two checks above, this one stops nothing: 0 is simply passed on to
    // chooseCursorMode().
    const std::uint32_t cursorModes =
        portalProperty(bus, kRemoteScreenCast, QStringLiteral("AvailableCursorModes"), &error)
            .value_or(0);
    // An unreadable version is treated as 1, the lowest, which leaves the persistence options out.
    const std::uint32_t version =
        portalProperty(bus, kRemoteDesktop, QStringLiteral("version"), &error).value_or(1);

    QString handle;
    const Answer created = createSession(bus, kRemoteDesktop, &handle);
    if (created.status != Answer::Status::granted)
        return fail(created.status, failed("CreateSession", created));
    // From here on `out` owns the session, so a failure in a later step also closes it at the
    // desktop.
    out.session.reset(new RemoteDesktopSession(bus, handle));
    const QVariant session = QVariant::fromValue(QDBusObjectPath(handle));

    // Persistence of a remote desktop share is asked for with its devices (version 2 on).
    QVariantMap devicesAsk{{QStringLiteral("types"), uint(kLentPointer)}};
    if (version >= 2) {
        devicesAsk.insert(QStringLiteral("persist_mode"), uint(2));
        // Without a token from an earlier share the option is omitted.
        if (!ask.restoreToken.isEmpty())
            devicesAsk.insert(QStringLiteral("restore_token"), ask.restoreToken);
    }
    const Answer selectedDevices = request(bus, kRemoteDesktop, QStringLiteral("SelectDevices"),
                                           {session}, devicesAsk, kScreenCastCallTimeout);
    if (selectedDevices.status != Answer::Status::granted)
        return fail(selectedDevices.status, failed("SelectDevices", selectedDevices));

    QVariantMap sources{{QStringLiteral("types"), uint(kRemoteMonitor)},
                        {QStringLiteral("multiple"), false}};
    // A mode of 0 means there is none to ask for, and the desktop's default applies.
    if (const std::uint32_t mode = chooseCursorMode(cursorModes, ask.showCursor))
        sources.insert(QStringLiteral("cursor_mode"), uint(mode));
    // Sent to the ScreenCast interface, but with the handle of the remote desktop session; that is
    // what joins the monitor to the pointer. It has to come before Start.
    const Answer selectedSources = request(bus, kRemoteScreenCast, QStringLiteral("SelectSources"),
                                           {session}, sources, kScreenCastCallTimeout);
    if (selectedSources.status != Answer::Status::granted)
        return fail(selectedSources.status, failed("SelectSources", selectedSources));

    // This step uses the caller's timeout instead of the fixed one, because it may wait for the
    // user to answer a dialog. The empty string is the parent window.
    const Answer started = request(bus, kRemoteDesktop, QStringLiteral("Start"),
                                   {session, QString()}, {}, ask.timeout);
    if (started.status != Answer::Status::granted)
        return fail(started.status, failed("Start", started));
    // A granted Start may still lend less than was asked, so the devices in its answer are checked
    // again.
    if (!(started.results.value(QStringLiteral("devices")).toUInt() & kLentPointer))
        return fail(Answer::Status::refused, "Start lent no pointer");
    const std::optional<std::vector<ScreenCastStream>> streams =
        screenCastStreamsOf(started.results.value(QStringLiteral("streams")));
    // An unreadable stream list and an empty one are both refused, so an opened session has at
    // least one stream.
    if (!streams || streams->empty())
        return fail(Answer::Status::refused, "Start answered without a stream");
    out.session->streams_ = *streams;
    out.session->restoreToken_ = started.results.value(QStringLiteral("restore_token")).toString();

    // The session takes ownership at once. A negative descriptor is stored too, and the next test
    // turns it into a failure.
    out.session->session_.holdPipeWireFd(openPipeWireRemote(bus, handle, &error));
    if (out.session->session_.pipeWireFd() < 0)
        return fail(Answer::Status::refused, error);
    out.status = Answer::Status::granted;
    return out;
}

// Each Notify method begins with the session and an options map, empty here; `args` holds what
// follows. The D-Bus types come from the variants, so callers must pass exact ones: a uint and an
// int are different on the wire.
void RemoteDesktopSession::notify(const QString &method, const QVariantList &args) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, method);
    call << QVariant::fromValue(QDBusObjectPath(session_.handle())) << QVariantMap();
    for (const QVariant &a : args)
        call << a;
    // Not awaited: the main thread goes on; a refusal only reaches the log.
    auto *watcher = new QDBusPendingCallWatcher(
        session_.bus().asyncCall(call, int(kScreenCastCallTimeout.count())));
    // The watcher is its own context and deletes itself when done, and `method` is captured by
    // copy, so the reply can be handled after this function has returned.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [method](QDBusPendingCallWatcher *w) {
                         if (w->isError())
                             DebugLog::log("remote desktop: " + method.toStdString() + ": " +
                                           w->error().message().toStdString());
                         w->deleteLater();
                     });
}

// `node` picks the stream and the point is relative to it. The cast and the two doubles give the
// argument types the portal method expects.
void RemoteDesktopSession::movePointer(std::uint32_t node, QPointF streamPoint) {
    notify(QStringLiteral("NotifyPointerMotionAbsolute"),
           {uint(node), streamPoint.x(), streamPoint.y()});
}

void RemoteDesktopSession::scrollDown(int steps) {
    notify(QStringLiteral("NotifyPointerAxisDiscrete"),
           {uint(kVerticalAxis), std::clamp(steps, -kMaxWheelSteps, kMaxWheelSteps)});
}

} // namespace pictavo::Portal
