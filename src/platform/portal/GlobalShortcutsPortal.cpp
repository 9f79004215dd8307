/*
 * Talks to the desktop's GlobalShortcuts portal over D-Bus: it probes for the interface, opens a
 * session, binds shortcuts in that session and hands presses and releases to handlers. open()
 * registers the D-Bus types, gets a session handle through request() and then builds the object,
 * whose constructor subscribes to both signals. bind() marshals the set through the same request()
 * and reads back what the desktop bound. The signal subscriptions do not filter by session, so the
 * slots compare the handle before they call a handler.
 */
#include "platform/portal/GlobalShortcutsPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>

namespace pictavo::Portal {

namespace {

// The portal's a(sa{sv}): an id and its properties.
struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};
using ShortcutEntries = QList<ShortcutEntry>;

} // namespace

} // namespace pictavo::Portal

// The macro has to stand at global scope, and before the first QVariant use of these types; hence
// the namespace closes above and opens again below.
Q_DECLARE_METATYPE(pictavo::Portal::ShortcutEntry)
Q_DECLARE_METATYPE(pictavo::Portal::ShortcutEntries)

namespace pictavo::Portal {

namespace {

// Lives in the namespace of ShortcutEntry so that argument-dependent lookup finds it from inside
// QtDBus. The begin and end calls make the pair one struct on the wire; without them a string and
// a map would follow each other as separate values.
QDBusArgument &operator<<(QDBusArgument &arg, const ShortcutEntry &entry) {
    arg.beginStructure();
    arg << entry.id << entry.properties;
    arg.endStructure();
    return arg;
}

// Reads the fields in the order the writer above puts them; the two must change together.
const QDBusArgument &operator>>(const QDBusArgument &arg, ShortcutEntry &entry) {
    arg.beginStructure();
    arg >> entry.id >> entry.properties;
    arg.endStructure();
    return arg;
}

// QtDBus cannot marshal a custom type it has not been told of, so this has to run before bind()
// sends its list. The static makes the registration happen once, however many sessions are opened.
void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<ShortcutEntry>();
        qDBusRegisterMetaType<ShortcutEntries>();
        return true;
    }();
    (void)registered;
}

// The bound shortcuts of a Response's results ("shortcuts": a(sa{sv})), however the bus
// delivered them.
std::vector<BoundShortcut> boundOf(const QVariantMap &results) {
    std::vector<BoundShortcut> out;
    const QVariant value = results.value(QStringLiteral("shortcuts"));
    ShortcutEntries entries;
    // A nested structure that QtDBus did not convert arrives as a raw QDBusArgument and is read by
    // the operator above; otherwise the variant is taken as the typed list. Without a "shortcuts"
    // key the value is invalid and the list stays empty.
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> entries;
    else
        entries = value.value<ShortcutEntries>();
    for (const ShortcutEntry &e : entries) {
        QVariant description = e.properties.value(QStringLiteral("trigger_description"));
        // The text may still be wrapped in a D-Bus variant, and toString() on the wrapper would
        // give an empty string. An entry without a description is kept, with an empty text.
        if (description.canConvert<QDBusVariant>())
            description = description.value<QDBusVariant>().variant();
        out.push_back({e.id, description.toString()});
    }
    return out;
}

} // namespace

bool globalShortcutsOffered(const QDBusConnection &bus) {
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kGlobalShortcutsInterface << QStringLiteral("version");
    // Waited for with the event loop running, as the portal requests are: the main thread keeps
    // serving the program (and whatever answers on this thread) meanwhile.
    QDBusPendingCallWatcher watcher(QDBusConnection(bus).asyncCall(call, 3000));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // If the reply is already there, nothing needs waiting for.
    if (!watcher.isFinished())
        loop.exec();
    const QDBusMessage reply = watcher.reply();
    // Any normal reply with a value counts as a yes; the version number itself is not examined. An
    // error reply, which is also what the 3000 ms limit produces, counts as a no.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

// Joins the parts in a fixed order, so equal combinations give equal text and can be compared as
// strings. Ctrl and shift with "F5" give "CTRL+SHIFT+F5"; no modifiers give just "F5".
QString triggerText(bool ctrl, bool alt, bool shift, bool logo, const QString &key) {
    QStringList parts;
    if (ctrl)
        parts << QStringLiteral("CTRL");
    if (alt)
        parts << QStringLiteral("ALT");
    if (shift)
        parts << QStringLiteral("SHIFT");
    if (logo)
        parts << QStringLiteral("LOGO");
    parts << key;
    return parts.join(QLatin1Char('+'));
}

GlobalShortcutsSession::GlobalShortcutsSession(QDBusConnection bus, QString handle)
    : session_(std::move(bus), std::move(handle)) {
    // Taken from `session_` because the `bus` parameter has been moved from by now.
    QDBusConnection connection = session_.bus();
    // The empty service name accepts any sender. The SLOT text is matched at run time, so a change
    // to the slot's parameters has to be made here and in the destructor too.
    connection.connect(QString(), kPath, kGlobalShortcutsInterface, QStringLiteral("Activated"),
                       this,
                       SLOT(onActivatedSignal(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    connection.connect(
        QString(), kPath, kGlobalShortcutsInterface, QStringLiteral("Deactivated"), this,
        SLOT(onDeactivatedSignal(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

GlobalShortcutsSession::~GlobalShortcutsSession() {
    QDBusConnection connection = session_.bus();
    // The arguments repeat those of the constructor, since a subscription is removed by an exact
    // match.
    connection.disconnect(
        QString(), kPath, kGlobalShortcutsInterface, QStringLiteral("Activated"), this,
        SLOT(onActivatedSignal(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    connection.disconnect(
        QString(), kPath, kGlobalShortcutsInterface, QStringLiteral("Deactivated"), this,
        SLOT(onDeactivatedSignal(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    // Then `session_` closes the session, and its shortcuts go with it.
}

std::unique_ptr<GlobalShortcutsSession>
GlobalShortcutsSession::open(const QDBusConnection &bus, std::string *error,
                             std::chrono::milliseconds timeout) {
    registerTypes();
    QVariantMap options;
    // Names the session object. It is a different token from the "handle_token" that request()
    // adds for the request object.
    options.insert(QStringLiteral("session_handle_token"), handleToken());
    const Answer answer = request(bus, kGlobalShortcutsInterface, QStringLiteral("CreateSession"),
                                  {}, options, timeout);
    if (answer.status != Answer::Status::granted) {
        if (error)
            *error = answer.error;
        return nullptr;
    }
    QVariant handle = answer.results.value(QStringLiteral("session_handle"));
    // Accepts the handle both as an object path and as a plain string.
    const QString path = handle.canConvert<QDBusObjectPath>()
                             ? handle.value<QDBusObjectPath>().path()
                             : handle.toString();
    // QDBusObjectPath empties itself when given malformed text, so a handle such as "abc" fails
    // the test for the leading slash just as an empty one does.
    if (path.isEmpty() || !QDBusObjectPath(path).path().startsWith(QLatin1Char('/'))) {
        if (error)
            *error = "GlobalShortcuts.CreateSession: the portal named no session";
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<GlobalShortcutsSession>(new GlobalShortcutsSession(bus, path));
}

Answer GlobalShortcutsSession::bind(const std::vector<GlobalShortcut> &shortcuts,
                                    std::vector<BoundShortcut> *bound,
                                    std::chrono::milliseconds timeout) {
    ShortcutEntries entries;
    for (const GlobalShortcut &s : shortcuts) {
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), s.description);
        // An empty trigger is left out rather than sent as an empty string, so the desktop sees no
        // preference at all.
        if (!s.preferredTrigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), s.preferredTrigger);
        entries.push_back({s.id, properties});
    }
    const Answer answer =
        request(session_.bus(), kGlobalShortcutsInterface, QStringLiteral("BindShortcuts"),
                {QVariant::fromValue(QDBusObjectPath(session_.handle())),
                 QVariant::fromValue(entries), QString()},
                {}, timeout);
    // Overwritten on failure as well, so a caller that reuses its vector does not read an earlier
    // result.
    if (bound)
        *bound = answer.status == Answer::Status::granted ? boundOf(answer.results)
                                                          : std::vector<BoundShortcut>{};
    return answer;
}

void GlobalShortcutsSession::onActivatedSignal(const QDBusObjectPath &session, const QString &id,
                                               qulonglong, const QVariantMap &) {
    // Another session on this connection may use the same shortcut ids, so the handle decides.
    // Calling an empty std::function would throw, hence the second test.
    if (session.path() == session_.handle() && activated_)
        activated_(id);
}

void GlobalShortcutsSession::onDeactivatedSignal(const QDBusObjectPath &session, const QString &id,
                                                 qulonglong, const QVariantMap &) {
    if (session.path() == session_.handle() && deactivated_)
        deactivated_(id);
}

} // namespace pictavo::Portal
