/*
 * Posts a notification as an asynchronous D-Bus call and keeps the number the desktop answers
 * with, so that a later post under the same identifier can name the one it replaces. Without a
 * session bus a post does nothing.
 */
#include "editor/terminal/PaneNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QVariantMap>

namespace pictavo::PaneNotifier {

namespace {

// The desktop's number of the last notification posted under each identifier.
QHash<QString, uint> &paneNotificationIds() {
    static QHash<QString, uint> ids;
    return ids;
}

} // namespace

void post(const QString &identifier, const QString &title, const QString &body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    // The order and types follow the Notify method: program, number to replace (unsigned, 0 for a
    // new notification), icon, title, body, actions, hints, and -1 for the desktop's own display
    // time.
    call << QStringLiteral("Pictavo") << paneNotificationIds().value(identifier, 0u) << QString()
         << title << body << QStringList() << hints << -1;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [identifier](QDBusPendingCallWatcher *w) {
                         const QDBusPendingReply<uint> reply = *w;
                         // An error reply leaves the number stored earlier in place.
                         if (!reply.isError())
                             paneNotificationIds().insert(identifier, reply.value());
                         w->deleteLater();
                     });
}

} // namespace pictavo::PaneNotifier
