// The Secret Service over Qt D-Bus: the session bus connection is the one the program already has
// (portals, the tray, notifications), so the keyring costs no library, thread or connection of its
// own.
#include "platform/KeychainSecretService.h"

#include "platform/DebugLog.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QMap>
#include <mutex>

namespace pictavo {

namespace {

const QString busName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString itemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString noSessionError = QStringLiteral("org.freedesktop.Secret.Error.NoSession");
// "/" is the Secret Service's "no object" (no prompt needed, no such alias).
const QString noObject = QStringLiteral("/");
// The keychain's items are a few short texts; a larger secret is not one of them.
constexpr int secretMaxBytes = 1 << 20;

using Attributes = QMap<QString, QString>;

void registerTypes() {
    static std::once_flag once;
    std::call_once(once, [] { qDBusRegisterMetaType<Attributes>(); });
}

QDBusMessage call(const QDBusConnection &bus, const QString &path, const QString &interface,
                  const QString &method, const QList<QVariant> &arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(busName, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, KeychainSecretService::timeoutMs);
}

// Why `reply` is not an answer of `signature` (an error or another shape); empty when it is.
std::string refusal(const QDBusMessage &reply, const char *signature) {
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorName().toStdString() + " (" + reply.errorMessage().toStdString() + ")";
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String(signature))
        return "an unexpected answer (" + reply.signature().toStdString() + ")";
    return {};
}

// Whether `reply` is an answer of `signature`; what else it is is logged with `what`.
bool answered(const QDBusMessage &reply, const char *signature, const char *what) {
    const std::string why = refusal(reply, signature);
    if (!why.empty())
        DebugLog::log(std::string("keychain: the keyring refused ") + what + ": " + why);
    return why.empty();
}

Attributes searchAttributes(std::string_view service, std::string_view account) {
    return {{QStringLiteral("service"), QString::fromUtf8(service.data(), qsizetype(service.size()))},
            {QStringLiteral("account"), QString::fromUtf8(account.data(), qsizetype(account.size()))}};
}

bool openSession(const QDBusConnection &bus, QString *session, std::string *why) {
    // "plain": the secret crosses the user's own session bus as it is, where any of the user's
    // processes could ask the service for it anyway.
    const QDBusMessage reply =
        call(bus, servicePath, serviceInterface, QStringLiteral("OpenSession"),
             {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (*why = refusal(reply, "vo"); !why->empty())
        return false;
    *session = reply.arguments().at(1).value<QDBusObjectPath>().path();
    return true;
}

// The unlocked items of `attributes`, and how many locked ones there are (those stay locked:
// unlocking would prompt).
bool search(const QDBusConnection &bus, const Attributes &attributes,
            QList<QDBusObjectPath> *unlocked, qsizetype *locked = nullptr) {
    const QDBusMessage reply = call(bus, servicePath, serviceInterface, QStringLiteral("SearchItems"),
                                    {QVariant::fromValue(attributes)});
    if (!answered(reply, "aoao", "the search"))
        return false;
    *unlocked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
    if (locked)
        *locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).size();
    return true;
}

// The value of `item` in a GetSecrets answer (a{o(oayays)}).
std::optional<std::string> secretOf(const QDBusMessage &reply, const QString &item) {
    std::optional<std::string> out;
    const QDBusArgument map = reply.arguments().at(0).value<QDBusArgument>();
    map.beginMap();
    while (!map.atEnd()) {
        QDBusObjectPath path;
        QDBusObjectPath session;
        QByteArray parameters;
        QByteArray value;
        QString contentType;
        map.beginMapEntry();
        map >> path;
        map.beginStructure();
        map >> session >> parameters >> value >> contentType;
        map.endStructure();
        map.endMapEntry();
        if (path.path() != item)
            continue;
        if (value.size() > secretMaxBytes)
            DebugLog::log("keychain: a keyring item is larger than 1 MiB; ignored");
        else
            out = value.toStdString();
    }
    map.endMap();
    return out;
}

} // namespace

std::optional<KeychainSecretService> KeychainSecretService::open(QDBusConnection bus,
                                                                 std::string *why) {
    if (!bus.isConnected()) {
        *why = "no session bus: " + bus.lastError().message().toStdString();
        return std::nullopt;
    }
    registerTypes();
    QString session;
    if (!openSession(bus, &session, why))
        return std::nullopt;
    return KeychainSecretService(std::move(bus), std::move(session));
}

bool KeychainSecretService::reopenSession() {
    std::string why;
    if (openSession(bus_, &session_, &why))
        return true;
    DebugLog::log("keychain: the keyring gave no new session: " + why);
    return false;
}

QDBusMessage KeychainSecretService::callInSession(const std::function<QDBusMessage()> &send) {
    const QDBusMessage reply = send();
    // A service started anew since the session was opened knows it no more: once more in a new
    // session (`send` reads the session afresh).
    if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == noSessionError &&
        reopenSession())
        return send();
    return reply;
}

std::optional<std::string> KeychainSecretService::get(std::string_view service,
                                                     std::string_view account) {
    QList<QDBusObjectPath> unlocked;
    if (!search(bus_, searchAttributes(service, account), &unlocked) || unlocked.isEmpty())
        return std::nullopt;
    const QString item = unlocked.first().path();
    const QDBusMessage reply = callInSession([&] {
        return call(bus_, servicePath, serviceInterface, QStringLiteral("GetSecrets"),
                    {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(item)}),
                     QVariant::fromValue(QDBusObjectPath(session_))});
    });
    if (!answered(reply, "a{o(oayays)}", "the secret"))
        return std::nullopt;
    return secretOf(reply, item);
}

bool KeychainSecretService::set(std::string_view service, std::string_view account,
                                const std::string &value) {
    const QDBusMessage alias = call(bus_, servicePath, serviceInterface, QStringLiteral("ReadAlias"),
                                    {QStringLiteral("default")});
    if (!answered(alias, "o", "the default collection"))
        return false;
    const QString collection = alias.arguments().at(0).value<QDBusObjectPath>().path();
    if (collection == noObject) {
        DebugLog::log("keychain: the keyring has no default collection; nothing stored");
        return false;
    }
    const QDBusMessage locked =
        call(bus_, collection, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {collectionInterface, QStringLiteral("Locked")});
    if (!answered(locked, "v", "the collection's state"))
        return false;
    if (locked.arguments().at(0).value<QDBusVariant>().variant().toBool()) {
        DebugLog::log("keychain: the keyring is locked; nothing stored");
        return false;
    }
    Attributes attributes = searchAttributes(service, account);
    // Tools built on libsecret write the schema's name beside the attributes; older builds of
    // this program did too.
    attributes.insert(QStringLiteral("xdg:schema"), QString::fromLatin1(schemaName));
    const QVariantMap properties{
        {QStringLiteral("org.freedesktop.Secret.Item.Label"),
         QStringLiteral("Pictavo: ") + QString::fromUtf8(account.data(), qsizetype(account.size()))},
        {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes)}};
    const QDBusMessage reply = callInSession([&] {
        QDBusArgument secret;
        secret.beginStructure();
        secret << QDBusObjectPath(session_) << QByteArray()
               << QByteArray(value.data(), qsizetype(value.size())) << QStringLiteral("text/plain");
        secret.endStructure();
        return call(bus_, collection, collectionInterface, QStringLiteral("CreateItem"),
                    {properties, QVariant::fromValue(secret), true});
    });
    if (!answered(reply, "oo", "the item"))
        return false;
    if (reply.arguments().at(1).value<QDBusObjectPath>().path() != noObject) {
        // The service wants to ask the user first: never here.
        DebugLog::log("keychain: the keyring asks for a prompt to store an item; nothing stored");
        return false;
    }
    return true;
}

bool KeychainSecretService::remove(std::string_view service, std::string_view account) {
    QList<QDBusObjectPath> unlocked;
    qsizetype locked = 0;
    if (!search(bus_, searchAttributes(service, account), &unlocked, &locked))
        return false;
    bool removed = true;
    for (const QDBusObjectPath &item : unlocked) {
        const QDBusMessage reply = call(bus_, item.path(), itemInterface, QStringLiteral("Delete"));
        if (!answered(reply, "o", "a deletion")) {
            removed = false;
            continue;
        }
        if (reply.arguments().at(0).value<QDBusObjectPath>().path() != noObject) {
            DebugLog::log("keychain: the keyring asks for a prompt to delete an item; kept");
            removed = false;
        }
    }
    if (locked > 0) {
        DebugLog::log("keychain: an item to delete is in a locked keyring; kept");
        removed = false;
    }
    return removed;
}

} // namespace pictavo
