/*
 * Carries out one portal request from start to finish and returns its outcome as an Answer. A
 * portal method replies at once with the path of a request object, and the real result comes later
 * as that object's Response signal. request() therefore works out the path from the connection's
 * name and a token, subscribes to it, makes the call and runs a local event loop. The loop ends on
 * the Response, on a failed call or on the deadline, and the code after it sorts out which of
 * these happened.
 */
#include "platform/portal/PortalRequest.h"

#include "platform/portal/PortalResponse.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace pictavo::Portal {

namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

bool subscribe(const QDBusConnection &bus, const QString &path, PortalResponse *catcher) {
    // Any sender: the portal's unique name may not be known before it is activated, and the
    // path already holds this connection's own name and a token nobody else uses.
    QDBusConnection c(bus);
    return c.connect(QString(), path, kRequestInterface, QStringLiteral("Response"), catcher,
                     SLOT(onResponse(uint, QVariantMap)));
}

void unsubscribe(const QDBusConnection &bus, const QString &path, PortalResponse *catcher) {
    QDBusConnection c(bus);
    c.disconnect(QString(), path, kRequestInterface, QStringLiteral("Response"), catcher,
                 SLOT(onResponse(uint, QVariantMap)));
}

std::string text(const QString &s) {
    return s.toStdString();
}

} // namespace

// Gives "pictavo_4321_1" and then "pictavo_4321_2" in process 4321. The process id and the atomic
// counter keep tokens apart, and underscores are used because an object path element allows only
// letters, digits and underscores.
QString handleToken() {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("pictavo_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetch_add(1) + 1);
}

// The portal derives the path by the same rule, so both sides arrive at it independently: the
// leading colon goes and each dot becomes an underscore.
QString requestPath(const QString &uniqueName, const QString &token) {
    QString sender = uniqueName;
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

Answer request(const QDBusConnection &bus, const QString &interface, const QString &method,
               const QVariantList &args, QVariantMap options, std::chrono::milliseconds timeout) {
    Answer answer;
    if (!bus.isConnected()) {
        answer.error = "no session bus to reach the desktop portal";
        return answer;
    }
    const QString token = handleToken();
    // Replaces a "handle_token" the caller may have put in, because the subscribed path depends on
    // this one.
    options.insert(QStringLiteral("handle_token"), token);
    QString path = requestPath(bus.baseService(), token);

    PortalResponse catcher;
    // Subscribed before the call: the portal may answer before the call's own reply arrives.
    if (!subscribe(bus, path, &catcher)) {
        answer.error = "could not listen for the portal's answer";
        return answer;
    }

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    QVariantList all = args;
    all << options;
    call.setArguments(all);
    // A timeout of zero or less becomes 1 ms; QtDBus would read -1 as its own default. The same
    // limit applies to the call and to the deadline timer.
    const int ms = int(std::max<std::chrono::milliseconds::rep>(timeout.count(), 1));
    QDBusPendingCallWatcher watcher(QDBusConnection(bus).asyncCall(call, ms));

    QEventLoop loop;
    bool callFailed = false;
    QObject::connect(&catcher, &PortalResponse::done, &loop, &QEventLoop::quit);
    // A successful reply does not end the loop, since it only names the request object and the
    // Response is still to come.
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
        QDBusPendingReply<QDBusObjectPath> reply = watcher;
        if (reply.isError()) {
            callFailed = true;
            answer.error = text(interface + QLatin1Char('.') + method + QStringLiteral(": ") +
                                reply.error().message());
            loop.quit();
            return;
        }
        // Portals older than handle tokens put the request elsewhere: follow it there.
        const QString actual = reply.value().path();
        if (!actual.isEmpty() && actual != path) {
            // `path` is updated so that the final unsubscribe and the Close call address the
            // object in use.
            unsubscribe(bus, path, &catcher);
            path = actual;
            subscribe(bus, path, &catcher);
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer); // a coarse timer may end the wait 5% early
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(ms);
    // done() quits a running loop only; if the Response were already in, starting the loop would
    // wait for the deadline.
    if (!catcher.answered)
        loop.exec();
    unsubscribe(bus, path, &catcher);

    // The status is still the initial `unavailable`, and the watcher has filled in the error. A
    // Response that did arrive outranks a failed call.
    if (callFailed && !catcher.answered)
        return answer;
    if (!catcher.answered) {
        // Closing takes down the desktop's dialog, if it showed one; its reply is not awaited.
        QDBusConnection(bus).asyncCall(QDBusMessage::createMethodCall(
            kService, path, kRequestInterface, QStringLiteral("Close")));
        answer.status = Answer::Status::timedOut;
        answer.error = text(interface + QLatin1Char('.') + method) +
                       ": no answer from the desktop portal within " +
                       std::to_string(timeout.count()) + " ms";
        return answer;
    }
    // Drops the text of a call error that the Response has overruled; a granted answer carries
    // none.
    answer.error.clear();
    switch (catcher.code) {
    case 0:
        answer.status = Answer::Status::granted;
        answer.results = catcher.results;
        break;
    case 1:
        answer.status = Answer::Status::cancelled;
        answer.error = text(interface + QLatin1Char('.') + method) + ": cancelled";
        break;
    // Covers each code but 0 and 1; code 2 ends the text with "(response 2)".
    default:
        answer.status = Answer::Status::refused;
        answer.error = text(interface + QLatin1Char('.') + method) +
                       ": the portal refused (response " + std::to_string(catcher.code) + ")";
        break;
    }
    return answer;
}

} // namespace pictavo::Portal
