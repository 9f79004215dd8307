/*
 * Passes panel announcements over D-Bus both ways: attach subscribes and keeps the connection,
 * post sends the map that layoutMap builds, and onLayout gives incoming maps to the stored
 * callback. Until attach has succeeded, post does nothing.
 */
#include "panels/RadialMenuLayoutBus.h"

#include "platform/DebugLog.h"

#include <QDBusMessage>

namespace pictavo {

bool RadialMenuLayoutBus::attach(QDBusConnection connection,
                                 std::function<void(const QVariantMap &)> received) {
    if (!connection.isConnected())
        return false;
    received_ = std::move(received);
    // The empty service name accepts the signal from whichever sender, so the callback has to tell
    // senders apart by the "app" entry.
    if (!connection.connect(QString(), QString::fromLatin1(path), QString::fromLatin1(interface),
                            QString::fromLatin1(member), this, SLOT(onLayout(QVariantMap)))) {
        DebugLog::log("radial menu: cannot listen for the sibling panel's layout signal");
        return false;
    }
    // Kept after the subscription succeeds, so post stays silent when listening failed.
    connection_ = connection;
    return true;
}

QVariantMap RadialMenuLayoutBus::layoutMap(bool visible, const QRectF &frame) {
    QVariantMap map{{QStringLiteral("app"), QStringLiteral("pictavo")},
                    {QStringLiteral("visible"), visible}};
    // A hidden panel's map has no geometry keys: readers must check "visible" first.
    if (visible) {
        map.insert(QStringLiteral("x"), frame.x());
        map.insert(QStringLiteral("y"), frame.y());
        map.insert(QStringLiteral("w"), frame.width());
        map.insert(QStringLiteral("h"), frame.height());
    }
    return map;
}

void RadialMenuLayoutBus::post(bool visible, const QRectF &frame) const {
    if (!connection_)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(path), QString::fromLatin1(interface), QString::fromLatin1(member));
    signal << layoutMap(visible, frame);
    connection_->send(signal);
}

void RadialMenuLayoutBus::onLayout(const QVariantMap &map) {
    if (received_)
        received_(map);
}

} // namespace pictavo
