#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>
#include <string>

namespace pictavo::Portal {

// The desktop portal's well-known name and object (xdg-desktop-portal).
inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

struct Answer {
    enum class Status {
        granted,     // the Response signal said 0: `results` holds the portal's answer
        cancelled,   // the user dismissed the portal's dialog (1)
        refused,     // the portal ended the request another way (2), or answered nonsense
        timedOut,    // no Response in time: the request was closed
        unavailable, // the method call itself failed (no portal, no such interface)
    };
    Status status = Status::unavailable;
    QVariantMap results;
    std::string error; // English, for the diagnostic log; empty when granted
};

// A fresh handle token, unique in this process and valid as an object path element.
QString handleToken();

// Where the portal puts the Request object of the caller `uniqueName` (":1.42") for `token`:
// /org/freedesktop/portal/desktop/request/1_42/TOKEN.
QString requestPath(const QString &uniqueName, const QString &token);

// One request of the portal's request/response protocol: subscribes to the Response signal of
// the request object to come, calls `method` of `interface` with `args` followed by `options`
// (a handle token added), and handles events until the Response arrives or `timeout` passes,
// when the request is closed so that the portal takes down its dialog. Main thread; the event
// loop keeps running meanwhile, so the program stays responsive while the desktop answers.
Answer request(const QDBusConnection &bus, const QString &interface, const QString &method,
               const QVariantList &args, QVariantMap options, std::chrono::milliseconds timeout);

} // namespace pictavo::Portal
