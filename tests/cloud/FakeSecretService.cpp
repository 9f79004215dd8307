/*
 * Answers Secret Service calls on the session bus from an in-memory map of items, so keychain code
 * can run against it without a real keyring. Qt hands an incoming call to handleMessage, which
 * logs it, gets a reply from answer or a refusal, and then sends that reply or parks it until
 * release. The custom D-Bus types have to be registered before a secret is marshalled, which the
 * constructor does first. One session is current at a time, and the calls that carry secrets are
 * checked against it.
 */
#include "FakeSecretService.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

// A secret as the Secret Service carries it: (oayays).
struct FakeSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

} // namespace

// Has to stand at global scope, which is why the unnamed namespace is closed before it and opened
// again after.
Q_DECLARE_METATYPE(FakeSecret)

namespace {

// The order of the fields inside the structure gives the wire signature (oayays), so it must match
// the reader below.
QDBusArgument &operator<<(QDBusArgument &argument, const FakeSecret &secret) {
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, FakeSecret &secret) {
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

using FakeAttributes = QMap<QString, QString>;
using FakeSecrets = QMap<QDBusObjectPath, FakeSecret>;

const QString fakeSecretsRoot = QStringLiteral("/org/freedesktop/secrets");
const QString fakeCollection = fakeSecretsRoot + QStringLiteral("/collection/login");
const QString fakeConnectionName = QStringLiteral("fake-secret-service");

} // namespace

namespace pictavo::test {

// The connection has a name of its own, apart from the default session bus connection. SubPath
// makes this one object answer for the root and everything below it, so items and sessions need no
// objects of their own.
FakeSecretService::FakeSecretService()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, fakeConnectionName)) {
    qDBusRegisterMetaType<FakeAttributes>();
    qDBusRegisterMetaType<FakeSecret>();
    qDBusRegisterMetaType<FakeSecrets>();
    running_ = bus_.isConnected() &&
               bus_.registerService(QStringLiteral("org.freedesktop.secrets")) &&
               bus_.registerVirtualObject(fakeSecretsRoot, this, QDBusConnection::SubPath);
}

FakeSecretService::~FakeSecretService() {
    // Parked replies go out while the connection is still open.
    release();
    bus_.unregisterObject(fakeSecretsRoot);
    bus_.unregisterService(QStringLiteral("org.freedesktop.secrets"));
    QDBusConnection::disconnectFromBus(fakeConnectionName);
}

void FakeSecretService::release() {
    held_.clear();
    // The queue is emptied before the first send, so a reply is sent once.
    for (const QDBusMessage &reply : std::exchange(waiting_, {}))
        bus_.send(reply);
}

void FakeSecretService::reset() {
    // Callers still waiting get their replies before the state is wiped. nextItem_ is not set
    // back, so paths from before a reset are not given out again.
    release();
    refused_.clear();
    items.clear();
    calls.clear();
}

std::optional<QByteArray> FakeSecretService::secretOf(const QString &account) const {
    for (const auto &[path, item] : items)
        if (item.attributes.value(QStringLiteral("account")) == account)
            return item.secret;
    return std::nullopt;
}

// Goes straight into the map: calls stays as it was, and an account added twice gets two items.
void FakeSecretService::addItem(const QString &account, const QByteArray &secret) {
    items[fakeCollection + QStringLiteral("/") + QString::number(nextItem_++)] = {
        {{QStringLiteral("service"), QStringLiteral("com.zantrel.Pictavo.cloud.v2")},
         {QStringLiteral("account"), account}},
        secret};
}

bool FakeSecretService::handleMessage(const QDBusMessage &message, const QDBusConnection &) {
    calls << message.member();
    // The reply is worked out on arrival even for a held method: a held CreateItem has already
    // changed items, and only its answer is late. A refused method never reaches answer, so it
    // changes nothing.
    QDBusMessage reply =
        refused_.contains(message.member())
            ? message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                       QStringLiteral("refused by the test"))
            : answer(message);
    if (held_.contains(message.member()))
        waiting_.push_back(std::move(reply));
    else
        bus_.send(reply);
    // True tells Qt the call was dealt with, so it sends no error reply of its own.
    return true;
}

QDBusMessage FakeSecretService::answer(const QDBusMessage &message) {
    const QString method = message.member();
    const QList<QVariant> args = message.arguments();
    const auto noSession = [&] {
        return message.createErrorReply(QStringLiteral("org.freedesktop.Secret.Error.NoSession"),
                                        QStringLiteral("no such session"));
    };
    if (method == QLatin1String("OpenSession")) {
        // The first session is .../session/1, the next .../session/2, and opening one makes the
        // one before it invalid.
        session_ =
            fakeSecretsRoot + QStringLiteral("/session/") + QString::number(++sessionsOpened);
        return message.createReply({QVariant::fromValue(QDBusVariant(QString())),
                                    QVariant::fromValue(QDBusObjectPath(session_))});
    }
    if (method == QLatin1String("SearchItems")) {
        const FakeAttributes wanted = qdbus_cast<FakeAttributes>(args.at(0));
        QList<QDBusObjectPath> found;
        for (const auto &[path, item] : items) {
            // An item matches when it has every wanted pair; extra attributes don't matter, and an
            // empty search finds all items.
            bool all = true;
            for (auto it = wanted.begin(); it != wanted.end(); ++it)
                all = all && item.attributes.value(it.key()) == it.value();
            if (all)
                found << QDBusObjectPath(path);
        }
        return message.createReply(
            {QVariant::fromValue(found), QVariant::fromValue(QList<QDBusObjectPath>())});
    }
    if (method == QLatin1String("GetSecrets")) {
        // The empty check matters after forgetSessions, when an empty path would otherwise equal
        // session_.
        if (session_.isEmpty() || args.at(1).value<QDBusObjectPath>().path() != session_)
            return noSession();
        FakeSecrets secrets;
        // Paths with no item are left out of the reply rather than failing the call.
        for (const QDBusObjectPath &path : qdbus_cast<QList<QDBusObjectPath>>(args.at(0)))
            if (auto it = items.find(path.path()); it != items.end())
                secrets.insert(path, {QDBusObjectPath(session_),
                                      {},
                                      it->second.secret,
                                      QStringLiteral("text/plain")});
        return message.createReply(QVariant::fromValue(secrets));
    }
    if (method == QLatin1String("ReadAlias"))
        return message.createReply(QVariant::fromValue(QDBusObjectPath(fakeCollection)));
    if (method == QLatin1String("Get")) // the fakeCollection's "Locked"
        return message.createReply(QVariant::fromValue(QDBusVariant(false)));
    if (method == QLatin1String("CreateItem")) {
        const FakeSecret secret = qdbus_cast<FakeSecret>(args.at(1));
        if (session_.isEmpty() || secret.session.path() != session_)
            return noSession();
        const QVariantMap properties = qdbus_cast<QVariantMap>(args.at(0));
        const FakeAttributes attributes = qdbus_cast<FakeAttributes>(
            properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes")));
        // Equal attributes reuse the item's path, so its secret is replaced: with login/1 stored,
        // the same attributes write login/1 again, while others get a new number.
        QString path;
        for (const auto &[p, item] : items)
            if (item.attributes == attributes)
                path = p;
        if (path.isEmpty())
            path = fakeCollection + QStringLiteral("/") + QString::number(nextItem_++);
        items[path] = {attributes, secret.value};
        // The path "/" means that no prompt is needed.
        return message.createReply({QVariant::fromValue(QDBusObjectPath(path)),
                                    QVariant::fromValue(QDBusObjectPath("/"))});
    }
    if (method == QLatin1String("Delete")) {
        // The item is the object the call was addressed to; deleting an unknown one succeeds too.
        items.erase(message.path());
        return message.createReply(QVariant::fromValue(QDBusObjectPath("/")));
    }
    return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                    method);
}

} // namespace pictavo::test
