/*
 * Negotiates a screen share with the desktop portal over D-Bus and hands back a session holding
 * its streams and PipeWire socket. ScreenCastSession::open runs the whole exchange in order:
 * property reads that can rule the share out, createSession, SelectSources, Start, then
 * openPipeWireRemote. Later steps name the session by the handle createSession returned, so the
 * order is fixed. The object takes over that handle as soon as it exists, which lets a failure in
 * a later step close the share by dropping the object. The free functions take the bus, and where
 * needed the interface or handle, as arguments, so another portal interface can run the same
 * steps.
 */
#include "platform/portal/ScreenCastSession.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QEventLoop>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace pictavo::Portal {

namespace {

const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

// More streams than this from one share is no answer to a request for one source.
constexpr int kMaxStreams = 16;

// The portal's own error text wins; the bare step name stands in when the answer carries none, so
// the log still shows where the exchange stopped.
std::string step(const char *name, const Answer &answer) {
    return answer.error.empty() ? std::string(name) : answer.error;
}

} // namespace

QDBusMessage callPortal(const QDBusConnection &bus, QDBusMessage call,
                        std::chrono::milliseconds timeout) {
    // The timeout travels with the call: when it runs out, Qt finishes the call with an error
    // reply, and that also ends the loop below. A caller therefore gets a message to inspect in
    // every case and tells success by its type.
    QDBusPendingCallWatcher watcher(QDBusConnection(bus).asyncCall(call, int(timeout.count())));
    // A call that has already finished, for instance one that failed at once, needs no loop.
    // Otherwise the nested loop dispatches other events too, so code elsewhere on this thread can
    // run before this function returns.
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return watcher.reply();
}

// `error` must point to a string, as it is written without a check; on success it is left
// untouched.
std::optional<std::uint32_t> portalProperty(const QDBusConnection &bus, const QString &interface,
                                            const QString &name, std::string *error) {
    // Takes the part after the last dot as a short label for the log:
    // org.freedesktop.portal.ScreenCast with version becomes "ScreenCast.version".
    const std::string what =
        interface.section(QLatin1Char('.'), -1).toStdString() + "." + name.toStdString();
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = callPortal(bus, get, kScreenCastCallTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *error = what + ": " +
                 (reply.errorMessage().isEmpty() ? std::string("no answer")
                                                 : reply.errorMessage().toStdString());
        return std::nullopt;
    }
    // Properties.Get wraps its result in a D-Bus variant, so the number has to be unwrapped before
    // it can be converted.
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    bool ok = false;
    const uint n = value.toUInt(&ok);
    if (!ok) {
        *error = what + " is not a number";
        return std::nullopt;
    }
    return n;
}

namespace {

// A pair of integers "(ii)" from the stream's properties.
std::optional<std::pair<int, int>> intPair(const QVariant &value) {
    // A property missing from the map arrives as an invalid QVariant and ends here, which callers
    // read as "not said".
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    // Must stay const: QDBusArgument's const overloads read a value, while the non-const
    // beginStructure starts writing one. The signature is checked first because extraction itself
    // does not report a mismatch.
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::StructureType ||
        arg.currentSignature() != QLatin1String("(ii)"))
        return std::nullopt;
    int a = 0, b = 0;
    arg.beginStructure();
    arg >> a >> b;
    arg.endStructure();
    return std::make_pair(a, b);
}

} // namespace

ScreenCastAsk ScreenCastAsk::oneWindow(bool showCursor) {
    ScreenCastAsk ask;
    // Monitor sources are on by default; left on, the request would carry both bits (1 | 2 = 3)
    // and the user could pick a whole output instead of a window.
    ask.monitor = false;
    ask.window = true;
    ask.showCursor = showCursor;
    ask.persist = false;
    return ask;
}

std::optional<std::uint32_t> offeredSourceTypes(const QDBusConnection &bus, std::string *error) {
    // Checked ahead of the read so that the log tells a missing bus from a desktop without the
    // portal.
    if (!bus.isConnected()) {
        *error = "no session bus to reach the desktop portal";
        return std::nullopt;
    }
    return portalProperty(bus, kScreenCast, QStringLiteral("AvailableSourceTypes"), error);
}

// An empty array gives an empty list rather than none; open refuses both.
std::optional<std::vector<ScreenCastStream>> screenCastStreamsOf(const QVariant &value) {
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("a(ua{sv})"))
        return std::nullopt;
    std::vector<ScreenCastStream> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        // Each entry is read to its end before the limit is tested. Entries past the sixteenth are
        // dropped but still consumed, since the loop ends only when the array has been walked
        // through.
        uint node = 0;
        QVariantMap props;
        arg.beginStructure();
        arg >> node >> props;
        arg.endStructure();
        if (int(out.size()) == kMaxStreams)
            continue;
        ScreenCastStream s;
        s.node = node;
        // A position may be negative, for an output left of or above the origin, so it is taken as
        // it comes. A size counts only when both sides are positive; otherwise hasSize stays false
        // and desktopPixelsOf does not scale by it.
        if (const auto p = intPair(props.value(QStringLiteral("position")))) {
            s.position = {p->first, p->second};
            s.hasPosition = true;
        }
        if (const auto p = intPair(props.value(QStringLiteral("size")));
            p && p->first > 0 && p->second > 0) {
            s.size = {p->first, p->second};
            s.hasSize = true;
        }
        s.sourceType = props.value(QStringLiteral("source_type")).toUInt();
        out.push_back(s);
    }
    arg.endArray();
    return out;
}

Answer createSession(const QDBusConnection &bus, const QString &interface, QString *handle) {
    Answer created =
        request(bus, interface, QStringLiteral("CreateSession"), {},
                {{QStringLiteral("session_handle_token"), handleToken()}}, kScreenCastCallTimeout);
    if (created.status != Answer::Status::granted)
        return created;
    // Said as a string by the portal's documentation, as an object path by some portals.
    QString made = created.results.value(QStringLiteral("session_handle")).toString();
    if (made.isEmpty())
        made =
            qvariant_cast<QDBusObjectPath>(created.results.value(QStringLiteral("session_handle")))
                .path();
    // QDBusObjectPath empties a path that breaks the D-Bus syntax, so this rejects malformed text
    // as well as a missing handle. The granted status is then turned into refused, and `handle` is
    // written only on success.
    if (made.isEmpty() || !QDBusObjectPath(made).path().startsWith(QLatin1Char('/'))) {
        created.status = Answer::Status::refused;
        created.error = "CreateSession answered without a session";
        return created;
    }
    *handle = made;
    return created;
}

int openPipeWireRemote(const QDBusConnection &bus, const QString &sessionHandle,
                       std::string *error) {
    QDBusMessage remote = QDBusMessage::createMethodCall(kService, kPath, kScreenCast,
                                                         QStringLiteral("OpenPipeWireRemote"));
    remote << QVariant::fromValue(QDBusObjectPath(sessionHandle)) << QVariantMap();
    const QDBusMessage reply = callPortal(bus, remote, kScreenCastCallTimeout);
    const QDBusUnixFileDescriptor fd =
        reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            ? qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().first())
            : QDBusUnixFileDescriptor();
    if (!fd.isValid()) {
        *error = "OpenPipeWireRemote: " + (reply.errorMessage().isEmpty()
                                               ? std::string("no socket in the answer")
                                               : reply.errorMessage().toStdString());
        return -1;
    }
    // The descriptor object closes its own copy: ours is a duplicate, closed on exec.
    const int kept = fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
    // The 3 given to fcntl is the lowest number the copy may get, which keeps it off standard
    // input, output and error. The caller has to close the descriptor returned.
    if (kept < 0)
        *error = "the PipeWire socket could not be kept";
    return kept;
}

// The stream's output in desktop pixels: its place and size from the portal, in points, times
// the layout's pixels a point; the only output when the portal says neither.
QRect desktopPixelsOf(const ScreenCastStream &s, const DesktopLayout &layout) {
    if (s.hasPosition && s.hasSize) {
        // Subtracting the layout's top left makes the result start at 0,0 even when outputs lie at
        // negative points. With an origin of (-1920, 0) and 1.5 pixels a point, a stream at (0, 0)
        // sized 1280x720 becomes (2880, 0) sized 1920x1080.
        const double k = layout.pixelsPerPoint;
        const QPoint origin = layout.logicalBounds.topLeft();
        return QRect(int(std::lround((s.position.x() - origin.x()) * k)),
                     int(std::lround((s.position.y() - origin.y()) * k)),
                     int(std::lround(s.size.width() * k)), int(std::lround(s.size.height() * k)));
    }
    if (layout.outputs.size() == 1)
        return layout.pixelBounds(layout.outputs.front());
    return {};
}

// With the cursor wanted, an offer of 7 gives 2, 5 gives 4 and 1 gives 1. Zero means that no
// usable mode was offered, and open then leaves cursor_mode out of the request.
std::uint32_t chooseCursorMode(std::uint32_t offered, bool showCursor) {
    constexpr std::uint32_t hidden = 1, embedded = 2, metadata = 4;
    if (showCursor && (offered & embedded))
        return embedded;
    if (showCursor && (offered & metadata))
        return metadata;
    return (offered & hidden) ? hidden : 0;
}

ScreenCastSession::ScreenCastSession(QDBusConnection bus, QString handle)
    : session_(std::move(bus), std::move(handle)) {}

ScreenCastSession::Opened ScreenCastSession::open(const QDBusConnection &bus,
                                                  const ScreenCastAsk &ask) {
    Opened out;
    // Each failure returns through here, so a caller never sees a session beside a status other
    // than granted. The result is moved out of the captured variable, which must not be used
    // afterwards.
    const auto fail = [&out](Answer::Status status, std::string error) {
        out.session.reset(); // closes the session the portal made, if any
        out.status = status;
        out.error = std::move(error);
        return std::move(out);
    };
    if (!bus.isConnected())
        return fail(Answer::Status::unavailable, "no session bus to reach the desktop portal");

    // A portal without the interface answers the property with an error: no screen sharing.
    std::string error;
    const std::optional<std::uint32_t> sourceTypes = offeredSourceTypes(bus, &error);
    if (!sourceTypes)
        return fail(Answer::Status::unavailable, error);
    const std::uint32_t wanted =
        (ask.monitor ? kMonitorSource : 0) | (ask.window ? kWindowSource : 0);
    // Only bits both wanted and offered are requested: 3 wanted against 1 offered asks for
    // monitors alone, while a window-only ask (2) against 1 leaves 0 and stops before any session
    // is made.
    const std::uint32_t types = wanted & *sourceTypes;
    if (types == 0)
        return fail(Answer::Status::unavailable,
                    "the desktop shares none of the sources asked for (it offers " +
                        std::to_string(*sourceTypes) + ")");
    // These two reads may fail without ending the share: no cursor modes means none is requested,
    // and an unknown version counts as 1, which turns persistence off.
    const std::uint32_t cursorModes =
        portalProperty(bus, kScreenCast, QStringLiteral("AvailableCursorModes"), &error)
            .value_or(0);
    const std::uint32_t version =
        portalProperty(bus, kScreenCast, QStringLiteral("version"), &error).value_or(1);

    QString handle;
    const Answer created = createSession(bus, kScreenCast, &handle);
    if (created.status != Answer::Status::granted)
        return fail(created.status, step("CreateSession", created));
    // Owned before the next request, so a refusal or a cancelled chooser closes the session. The
    // constructor is private, which rules out std::make_unique.
    out.session.reset(new ScreenCastSession(bus, handle));
    const QVariant session = QVariant::fromValue(QDBusObjectPath(handle));

    QVariantMap select{{QStringLiteral("types"), uint(types)}, {QStringLiteral("multiple"), false}};
    if (const std::uint32_t mode = chooseCursorMode(cursorModes, ask.showCursor)) {
        select.insert(QStringLiteral("cursor_mode"), uint(mode));
        out.session->cursor_ = mode == 2   ? ScreenCastCursor::embedded
                               : mode == 4 ? ScreenCastCursor::metadata
                                           : ScreenCastCursor::hidden;
    }
    // Persistence came with version 4: kept until the user revokes it.
    if (version >= 4 && ask.persist) {
        select.insert(QStringLiteral("persist_mode"), uint(2));
        if (!ask.restoreToken.isEmpty())
            select.insert(QStringLiteral("restore_token"), ask.restoreToken);
    }
    const Answer selected = request(bus, kScreenCast, QStringLiteral("SelectSources"), {session},
                                    select, kScreenCastCallTimeout);
    if (selected.status != Answer::Status::granted)
        return fail(selected.status, step("SelectSources", selected));

    // Uses the caller's timeout instead of the short one, because the user may be answering the
    // chooser during this call.
    const Answer started =
        request(bus, kScreenCast, QStringLiteral("Start"), {session, QString()}, {}, ask.timeout);
    if (started.status != Answer::Status::granted)
        return fail(started.status, step("Start", started));
    const std::optional<std::vector<ScreenCastStream>> streams =
        screenCastStreamsOf(started.results.value(QStringLiteral("streams")));
    if (!streams || streams->empty())
        return fail(Answer::Status::refused, "Start answered without a stream");
    out.session->streams_ = *streams;
    out.session->restoreToken_ = started.results.value(QStringLiteral("restore_token")).toString();

    std::string remoteError;
    // Stored before it is tested, so the session owns the socket from the start; a failed open is
    // stored as -1 and caught on the next line.
    out.session->session_.holdPipeWireFd(openPipeWireRemote(bus, handle, &remoteError));
    if (out.session->pipeWireFd() < 0)
        return fail(Answer::Status::refused, remoteError);
    // Set last, once streams, token and socket are all in place.
    out.status = Answer::Status::granted;
    return out;
}

} // namespace pictavo::Portal
