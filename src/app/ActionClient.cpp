/*
 * Sends one named action to the running application over the session bus and turns the reply into
 * printed lines and an exit code. run() first checks the words and builds the method name and its
 * arguments, so a usage mistake ends with 2 before the bus is touched or a process started. It
 * then makes sure that the service name is registered, starting an instance and polling for the
 * name if needed, and makes one blocking call. Bus, start and call failures end with 1, success
 * with 0.
 */
#include "app/ActionClient.h"

#include "app/ShortcutsBus.h"
#include "app/shell/CommandLineTable.h"
#include "control/server/ControlAuth.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QVariantMap>
#include <cstdio>

namespace pictavo::ActionClient {

namespace {

// Upper bound of the polling in startInstance(): at 100 ms a turn, about 200 checks.
constexpr int startWaitMs = 20000;
// Three minutes, given explicitly because Qt's default reply timeout is about 25 seconds, which a
// slow action could outlast.
constexpr int callTimeoutMs = 180000;

// Returns the exit code, so that a caller can end with `return usage(...)`. The synopsis is
// dereferenced to decide on the separating space: it may be empty but not null.
int usage(const QString &why) {
    std::fprintf(stderr, "pictavo --action: %s\n", why.toLocal8Bit().constData());
    for (const CommandLineTable::Action &a : CommandLineTable::actions())
        std::fprintf(stderr, "  pictavo --action %s%s%s\n", a.name, *a.synopsis ? " " : "",
                     a.synopsis);
    return 2;
}

bool knownAction(const QString &name) {
    for (const CommandLineTable::Action &a : CommandLineTable::actions())
        if (name == QLatin1String(a.name))
            return true;
    return false;
}

// The value after `flag`, if the flag is there.
std::optional<QString> option(const QStringList &args, const QString &flag) {
    // The first occurrence counts, and the next word is taken as it stands even when it begins
    // with a dash: `--x -5` gives "-5". A flag that is the last word counts as absent.
    const qsizetype at = args.indexOf(flag);
    if (at < 0 || at + 1 >= args.size())
        return std::nullopt;
    return args.at(at + 1);
}

bool serviceRunning(QDBusConnection &bus) {
    // interface() is null on a connection that is not open.
    return bus.interface() &&
           bus.interface()->isServiceRegistered(QLatin1String(ShortcutsBus::serviceName));
}

// Starts Pictavo and waits until it owns the bus name.
bool startInstance(QDBusConnection &bus) {
    // The instance outlives this call: it must not write into our caller's output.
    QProcess instance;
    instance.setProgram(QCoreApplication::applicationFilePath());
    instance.setStandardOutputFile(QProcess::nullDevice());
    instance.setStandardErrorFile(QProcess::nullDevice());
    // Detached, because the QProcess is destroyed when this function returns and would otherwise
    // take the new process with it.
    if (!instance.startDetached())
        return false;
    QDeadlineTimer deadline(startWaitMs);
    // A successful launch says only that the process exists; it registers the name some time
    // later, hence the polling.
    while (!deadline.hasExpired()) {
        if (serviceRunning(bus))
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace

int run(const QStringList &arguments) {
    if (arguments.isEmpty())
        return usage(QStringLiteral("which action?"));
    const QString name = arguments.first();
    QString method = name;
    QList<QVariant> callArgs;
    if (name == QLatin1String("AddText")) {
        const auto text = option(arguments, QStringLiteral("--text"));
        if (!text)
            return usage(QStringLiteral("AddText needs --text"));
        QVariantMap options;
        for (const char *axis : {"x", "y"}) {
            // An axis that is not given stays out of the map, so that the receiver can tell it
            // from 0. One that does not parse, such as `--x abc`, ends the run here.
            if (const auto v = option(arguments, QStringLiteral("--") + QLatin1String(axis))) {
                bool ok = false;
                const double d = v->toDouble(&ok);
                if (!ok)
                    return usage(QStringLiteral("--%1 takes a number").arg(QLatin1String(axis)));
                options.insert(QLatin1String(axis), QVariant::fromValue(QDBusVariant(d)));
            }
        }
        // The map goes along even when empty, so the call has the same arguments with or without a
        // position.
        callArgs = {*text, options};
    } else if (name == QLatin1String("RunControlCommand")) {
        const auto cmd = option(arguments, QStringLiteral("--cmd"));
        if (!cmd)
            return usage(QStringLiteral("RunControlCommand needs --cmd"));
        callArgs = {*cmd,
                    option(arguments, QStringLiteral("--args")).value_or(QStringLiteral("{}"))};
    } else if (!knownAction(name)) {
        return usage(QStringLiteral("unknown action %1").arg(name));
    } else if (name != QLatin1String("CaptureArea") && name != QLatin1String("CaptureWindow") &&
               name != QLatin1String("OpenLatestCapture")) {
        // A hot-key action: the running instance does what its hot key does.
        if (const auto action = CommandLineTable::shortcutNamed(name.toStdString())) {
            // The method is replaced and the shortcut's raw value becomes the argument. A known
            // action without a shortcut keeps its own name as the method and gets no argument
            // here.
            method = QStringLiteral("PerformShortcut");
            callArgs = {QString::fromUtf8(ShortcutActions::rawValue(*action).data(),
                                          qsizetype(ShortcutActions::rawValue(*action).size()))};
        }
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "pictavo --action: no session bus: %s\n",
                     bus.lastError().message().toLocal8Bit().constData());
        return 1;
    }
    // The order matters: an instance is started only when nobody owns the name.
    if (!serviceRunning(bus) && !startInstance(bus)) {
        std::fprintf(stderr, "pictavo --action: Pictavo did not start\n");
        return 1;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(ShortcutsBus::serviceName), QLatin1String(ShortcutsBus::objectPath),
        QLatin1String(ShortcutsBus::interfaceName), method);
    // The running instance may require the control token; only this account can read it.
    callArgs.append(QString::fromStdString(ControlAuth::readToken(Folders::controlTokenFile())));
    // Set after the token was appended, so the token is the last argument of every call, behind
    // the action's own.
    call.setArguments(callArgs);
    // Blocks without running an event loop. A timeout also comes back as an error message, so the
    // test below covers it.
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "%s\n", reply.errorMessage().toUtf8().constData());
        return 1;
    }
    // One line for each returned value; an action that returns nothing prints nothing and still
    // ends with 0.
    for (const QVariant &value : reply.arguments())
        std::printf("%s\n", value.toString().toUtf8().constData());
    return 0;
}

} // namespace pictavo::ActionClient
