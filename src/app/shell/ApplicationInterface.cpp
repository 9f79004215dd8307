/*
 * Carries both ends of passing a start's arguments to an already running instance over D-Bus. The
 * starting side turns its arguments into addresses, calls Open or Activate on the owner of the
 * service name and waits for the answer. The running side matches the member and signature,
 * replies, and then acts through its hooks. Both ends share the address text, so what addressesOf
 * encodes must decode to the same path in open.
 */
#include "app/shell/ApplicationInterface.h"

#include "platform/DebugLog.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace pictavo {

QString ApplicationInterface::introspection() {
    return QStringLiteral(R"(<interface name="org.freedesktop.Application">
  <method name="Activate"><arg name="platform_data" type="a{sv}" direction="in"/></method>
  <method name="Open">
    <arg name="uris" type="as" direction="in"/>
    <arg name="platform_data" type="a{sv}" direction="in"/>
  </method>
  <method name="ActivateAction">
    <arg name="action_name" type="s" direction="in"/>
    <arg name="parameter" type="av" direction="in"/>
    <arg name="platform_data" type="a{sv}" direction="in"/>
  </method>
</interface>
)");
}

bool ApplicationInterface::handleMessage(const QDBusMessage &message,
                                         const QDBusConnection &connection) {
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.interface() != QLatin1String(interfaceName))
        return false;
    const QString member = message.member();
    // The signature is compared as well as the name, so that reading argument 0 of Open below is
    // sure to find a string list; Activate or Open with other arguments ends in the UnknownMethod
    // error.
    const QString signature = message.signature();
    QDBusMessage reply;
    if (member == QLatin1String("Activate") && signature == QLatin1String("a{sv}")) {
        reply = message.createReply();
        // The reply goes out before the work, because the calling start blocks in handOff until it
        // arrives and opening a window may take long.
        connection.send(reply);
        activate();
        return true;
    }
    if (member == QLatin1String("Open") && signature == QLatin1String("asa{sv}")) {
        const QStringList addresses = message.arguments().at(0).toStringList();
        connection.send(message.createReply());
        open(addresses);
        return true;
    }
    // Matched by name alone, so the arguments may be absent; value(0) then yields an empty variant
    // where at(0) would be out of range.
    if (member == QLatin1String("ActivateAction")) {
        // The program declares no actions.
        DebugLog::log("app: the application action " +
                      message.arguments().value(0).toString().toStdString() + " is unknown");
        reply = message.createErrorReply(QDBusError::NotSupported,
                                         QStringLiteral("Pictavo declares no actions"));
    } else {
        reply = message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("No method %1 with signature \"%2\"").arg(member, signature));
    }
    // Unknown members count as handled too: the caller has had its error reply.
    connection.send(reply);
    return true;
}

void ApplicationInterface::activate() {
    if (hooks_.activate)
        hooks_.activate();
    else
        DebugLog::log("app: a second start asked for the editor; nothing is installed to open it");
}

void ApplicationInterface::open(const QStringList &addresses) {
    // An Open without addresses counts as a bare start.
    if (addresses.isEmpty()) {
        activate();
        return;
    }
    for (const QString &address : addresses) {
        const QUrl url(address);
        if (url.isLocalFile()) {
            if (hooks_.openFile)
                hooks_.openFile(url.toLocalFile());
            else
                DebugLog::log("app: no file opener is installed; dropped " +
                              url.toLocalFile().toStdString());
            continue;
        }
        // Only the scheme is logged, which keeps the rest of the address out of the log.
        if (!hooks_.openURL || !hooks_.openURL(address))
            DebugLog::log("app: an address handed over was not taken; dropped (scheme " +
                          url.scheme().toStdString() + ")");
    }
}

namespace InstanceHandoff {

QStringList addressesOf(const QStringList &arguments, const QString &workingDirectory) {
    QStringList addresses;
    const QDir base(workingDirectory);
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            continue;
        if (argument.contains(QLatin1String("://"))) {
            addresses.push_back(argument);
            continue;
        }
        addresses.push_back(QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(argument)))
                                .toString(QUrl::FullyEncoded));
    }
    return addresses;
}

bool handOff(QDBusConnection connection, const QString &serviceName, const QString &objectPath,
             const QStringList &arguments) {
    if (!connection.isConnected() || !connection.interface())
        return false;
    const QDBusReply<bool> owned = connection.interface()->isServiceRegistered(serviceName);
    if (!owned.isValid() || !owned.value())
        return false;
    const QStringList uris = addressesOf(arguments, QDir::currentPath());
    QDBusMessage call;
    if (uris.isEmpty()) {
        call = QDBusMessage::createMethodCall(serviceName, objectPath,
                                              QLatin1String(ApplicationInterface::interfaceName),
                                              QStringLiteral("Activate"));
        // Even an empty map must be sent, or the signature would not match the a{sv} that
        // handleMessage expects.
        call << QVariant::fromValue(QVariantMap());
    } else {
        call = QDBusMessage::createMethodCall(serviceName, objectPath,
                                              QLatin1String(ApplicationInterface::interfaceName),
                                              QStringLiteral("Open"));
        call << uris << QVariant::fromValue(QVariantMap());
    }
    // Blocks for at most 10 seconds; a timeout comes back as an error message and so also answers
    // false.
    const QDBusMessage answer = connection.call(call, QDBus::Block, 10000);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        DebugLog::log("app: the running instance refused the hand-over: " +
                      answer.errorMessage().toStdString());
        return false;
    }
    return true;
}

} // namespace InstanceHandoff
} // namespace pictavo
