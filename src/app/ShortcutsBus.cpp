/*
 * Receives D-Bus calls on one virtual object, checks the control token, and passes each call to
 * the matching action. A call first loses its trailing token argument, then is refused or
 * dispatched on its member name and remaining signature. Results and action errors become a reply
 * that is sent at one point at the end. `registerOn` has to succeed before calls arrive under the
 * service name, and an optional second interface on the same object is handed to its own handler.
 */
#include "app/ShortcutsBus.h"

#include "app/shell/ApplicationInterface.h"
#include "platform/DebugLog.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QVariantMap>

namespace pictavo {

namespace {

// Gives nothing both for a missing key and for a value that does not convert, so `addText` falls
// back to the middle on that axis. A numeric string such as "12" converts to 12.0.
std::optional<double> number(const QVariantMap &options, const char *key) {
    const auto it = options.find(QLatin1String(key));
    if (it == options.end())
        return std::nullopt;
    bool ok = false;
    const double v = it->toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QVariantMap optionsOf(const QVariant &argument) {
    // A D-Bus dictionary can arrive still marshalled, as a QDBusArgument, and must be streamed
    // into a map before its entries can be read.
    if (argument.canConvert<QDBusArgument>()) {
        QVariantMap map;
        argument.value<QDBusArgument>() >> map;
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it->canConvert<QDBusVariant>())
                *it = it->value<QDBusVariant>().variant();
        }
        return map;
    }
    return argument.toMap();
}

} // namespace

// Keeps a reference to the actions and does not own them, so they must outlive this object.
ShortcutsBus::ShortcutsBus(ShortcutIntents &actions, TokenCheck tokenAccepted, QObject *parent)
    : QDBusVirtualObject(parent), actions_(actions), tokenAccepted_(std::move(tokenAccepted)) {}

bool ShortcutsBus::registerOn(QDBusConnection connection) {
    // The object is registered before the name is taken, so a client that sees the name appear
    // finds the object already there.
    if (!connection.registerVirtualObject(QLatin1String(objectPath), this)) {
        DebugLog::log("shortcuts: cannot register the D-Bus object: " +
                      connection.lastError().message().toStdString());
        return false;
    }
    if (!connection.registerService(QLatin1String(serviceName))) {
        DebugLog::log("shortcuts: cannot take the D-Bus name " + std::string(serviceName) + ": " +
                      connection.lastError().message().toStdString());
        // Undoes the first step, so a failed registration leaves no object behind on the
        // connection.
        connection.unregisterObject(QLatin1String(objectPath));
        return false;
    }
    return true;
}

QString ShortcutsBus::introspect(const QString &) const {
    // The application part is described only while its handler is set, which matches what
    // `handleMessage` accepts.
    return (application_ ? ApplicationInterface::introspection() : QString()) +
           QStringLiteral(R"(<interface name="com.zantrel.Pictavo.Shortcuts">
  <method name="CaptureArea"><arg name="token" type="s" direction="in"/></method>
  <method name="CaptureWindow"><arg name="token" type="s" direction="in"/></method>
  <method name="PerformShortcut">
    <arg name="action" type="s" direction="in"/>
    <arg name="token" type="s" direction="in"/>
  </method>
  <method name="OpenLatestCapture">
    <arg name="token" type="s" direction="in"/>
    <arg name="path" type="s" direction="out"/>
  </method>
  <method name="AddText">
    <arg name="text" type="s" direction="in"/>
    <arg name="options" type="a{sv}" direction="in"/>
    <arg name="token" type="s" direction="in"/>
    <arg name="index" type="x" direction="out"/>
  </method>
  <method name="RunControlCommand">
    <arg name="cmd" type="s" direction="in"/>
    <arg name="argsJSON" type="s" direction="in"/>
    <arg name="token" type="s" direction="in"/>
    <arg name="reply" type="s" direction="out"/>
  </method>
</interface>
)");
}

bool ShortcutsBus::handleMessage(const QDBusMessage &message, const QDBusConnection &connection) {
    // Tested first, since the check below would turn this interface away as foreign.
    if (application_ && message.interface() == QLatin1String(ApplicationInterface::interfaceName))
        return application_->handleMessage(message, connection);
    // False tells Qt that the message was not handled here. An empty interface is let through
    // because D-Bus callers may leave it out; the member name alone then decides.
    if (message.type() != QDBusMessage::MethodCallMessage ||
        (!message.interface().isEmpty() && message.interface() != QLatin1String(interfaceName)))
        return false;
    const QString member = message.member();
    QList<QVariant> args = message.arguments();
    QString signature = message.signature();
    // The token travels as one more string at the end of the method's own arguments.
    const bool known =
        member == QLatin1String("CaptureArea") || member == QLatin1String("CaptureWindow") ||
        member == QLatin1String("OpenLatestCapture") ||
        (member == QLatin1String("AddText") && signature.startsWith(QLatin1String("sa{sv}"))) ||
        (member == QLatin1String("RunControlCommand") &&
         signature.startsWith(QLatin1String("ss"))) ||
        (member == QLatin1String("PerformShortcut") && signature.startsWith(QLatin1String("s")));
    // The number of arguments without the token. It must agree with the signatures tested in the
    // dispatch below, so a new method needs an entry here, in `known` and in a branch.
    const qsizetype ownArguments = member == QLatin1String("AddText")             ? 2
                                   : member == QLatin1String("RunControlCommand") ? 2
                                   : member == QLatin1String("PerformShortcut")   ? 1
                                                                                  : 0;
    std::string token;
    // Takes the token off both lists, so the branches compare only the method's own signature.
    // AddText sent as "sa{sv}s" has 3 arguments, 2 + 1, and continues with 2 and "sa{sv}".
    // PerformShortcut sent as "s" has 1, not 2, so its single string stays the action name and the
    // token stays empty.
    if (known && args.size() == ownArguments + 1 && signature.endsWith(QLatin1Char('s'))) {
        token = args.takeLast().toString().toStdString();
        signature.chop(1);
    }
    QDBusMessage reply;
    // A call without a token is tested with an empty string, so the rule itself decides whether
    // that is enough; with no rule set, such calls are refused. A call with another argument count
    // skips this test, but its signature matches no branch below and it ends as UnknownMethod.
    if (known && args.size() == ownArguments && !(tokenAccepted_ && tokenAccepted_(token))) {
        DebugLog::log("shortcuts: refused " + member.toStdString() + " without the control token");
        connection.send(
            message.createErrorReply(QLatin1String(errorName), QString::fromUtf8(tokenRefusal)));
        // The error has already been sent, so the message counts as handled and no second reply
        // may follow.
        return true;
    }
    try {
        if (member == QLatin1String("CaptureArea") && signature.isEmpty()) {
            actions_.captureArea();
            reply = message.createReply();
        } else if (member == QLatin1String("CaptureWindow") && signature.isEmpty()) {
            actions_.captureWindow();
            reply = message.createReply();
        } else if (member == QLatin1String("PerformShortcut") && signature == QLatin1String("s")) {
            // A name without an action is the caller's mistake and answers InvalidArgs, whereas an
            // action that throws answers this interface's own error name.
            const std::string name = args.at(0).toString().toStdString();
            reply = actions_.performShortcut(name)
                        ? message.createReply()
                        : message.createErrorReply(
                              QDBusError::InvalidArgs,
                              QStringLiteral("no hot-key action %1").arg(args.at(0).toString()));
        } else if (member == QLatin1String("OpenLatestCapture") && signature.isEmpty()) {
            reply = message.createReply(QString::fromStdString(actions_.openLatestCapture()));
        } else if (member == QLatin1String("AddText") && signature == QLatin1String("sa{sv}")) {
            const QVariantMap options = optionsOf(args.at(1));
            // Held as qlonglong so that the reply carries D-Bus type x, as the introspection text
            // declares.
            const qlonglong index = actions_.addText(args.at(0).toString().toStdString(),
                                                     number(options, "x"), number(options, "y"));
            reply = message.createReply(QVariant::fromValue(index));
        } else if (member == QLatin1String("RunControlCommand") &&
                   signature == QLatin1String("ss")) {
            reply = message.createReply(QString::fromStdString(actions_.runControlCommand(
                args.at(0).toString().toStdString(), args.at(1).toString().toStdString())));
        } else {
            reply = message.createErrorReply(
                QDBusError::UnknownMethod,
                QStringLiteral("No method %1 with signature \"%2\"").arg(member, signature));
        }
    } catch (const PictavoIntentError &e) {
        // The message was made with `toStdString`, which gives UTF-8, so it is read back as UTF-8
        // to keep the Japanese text intact.
        reply = message.createErrorReply(QLatin1String(errorName), QString::fromUtf8(e.what()));
    }
    // Each branch above, and the handler for a failed action, has filled in the reply by now, so
    // one send covers them all.
    connection.send(reply);
    return true;
}

} // namespace pictavo
