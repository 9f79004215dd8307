/*
 * Schedules one delayed check for a tray and, when none is there, sends a notice as a desktop
 * notification, with a toast as the fallback. The check reaches the tray, the notification, the
 * toast and the timer through the hooks it is given; live() binds them to Qt, D-Bus and the toast.
 * Two process-wide flags hold the state: one is set when the check is scheduled, the other when
 * the notice is sent.
 */
#include "app/status/TrayNotice.h"

#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVariantMap>

namespace pictavo::TrayNotice {

namespace {

bool asked = false;
bool given = false;

// How long the notice stays when it can only be a toast: long enough to read two sentences.
constexpr double kToastSeconds = 12.0;

// Calls `shown` once: immediately with false when there is no session bus, otherwise from the
// event loop when a reply, an error or the 5000 ms timeout arrives.
void postNotification(const QString &title, const QString &body,
                      std::function<void(bool shown)> shown) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        shown(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("Pictavo") << 0u << QStringLiteral("pictavo") << title << body
         << QStringList() << QVariantMap() << -1;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    // The watcher has no parent, so its handler deletes it, and by deleteLater because it is still
    // emitting the signal.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [shown = std::move(shown)](QDBusPendingCallWatcher *w) {
                         const QDBusPendingReply<uint> reply = *w;
                         if (reply.isError())
                             DebugLog::log("status: no notification service took the tray "
                                           "notice — " +
                                           reply.error().message().toStdString());
                         shown(!reply.isError());
                         w->deleteLater();
                     });
}

} // namespace

Hooks live() {
    Hooks h;
    h.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    h.notify = postNotification;
    h.toast = [](const QString &text, double seconds) { Toast::show(text, seconds); };
    h.later = [](int ms, std::function<void()> step) {
        // With the application as context, a step still pending when the application object is
        // destroyed is dropped.
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(step));
    };
    return h;
}

void sayOnceIfNoTray(const Hooks &hooks) {
    if (asked)
        return;
    asked = true;
    // The hooks are captured by copy, since the caller's object may be gone when the step runs.
    hooks.later(kGraceMs, [hooks] {
        if (hooks.trayAvailable())
            return;
        given = true;
        DebugLog::log("status: no panel hosts the tray icon; telling how to reach Pictavo");
        hooks.notify(LE(QString::fromUtf8(titleText)), LE(QString::fromUtf8(bodyText)),
                     [toast = hooks.toast](bool shown) {
                         if (!shown)
                             toast(QString::fromUtf8(bodyText), kToastSeconds);
                     });
    });
}

bool said() {
    return given;
}

void resetForTesting() {
    asked = false;
    given = false;
}

} // namespace pictavo::TrayNotice
