#include "platform/portal/WindowPick.h"

#include "platform/DebugLog.h"
#include "platform/portal/ScreenCastSession.h"
#include "platform/portal/ScreenshotPortal.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace pictavo::Portal {

namespace {

// Whether the portal serves `interface`: every portal interface has a version property, and a
// desktop without the interface answers its read with an error.
bool serves(const QDBusConnection &bus, const QString &interface) {
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << QStringLiteral("version");
    return callPortal(bus, get, kScreenCastCallTimeout).type() == QDBusMessage::ReplyMessage;
}

} // namespace

WindowPickWay windowPickWayFor(std::optional<std::uint32_t> sourceTypes, bool screenshotOffered) {
    if (sourceTypes && (*sourceTypes & kWindowSource))
        return WindowPickWay::windowShare;
    return screenshotOffered ? WindowPickWay::desktopPicker : WindowPickWay::none;
}

WindowPickWay windowPickWay(const QDBusConnection &bus) {
    std::string error;
    const std::optional<std::uint32_t> types = offeredSourceTypes(bus, &error);
    if (!types)
        DebugLog::log("window capture: no ScreenCast portal (" + error + ")");
    else if (!(*types & kWindowSource))
        DebugLog::log("window capture: the desktop shares no single window (source types " +
                      std::to_string(*types) + ")");
    // The Screenshot portal is asked about only where the window share is not offered.
    if (windowPickWayFor(types, false) == WindowPickWay::windowShare)
        return WindowPickWay::windowShare;
    return windowPickWayFor(types,
                            serves(bus, QStringLiteral("org.freedesktop.portal.Screenshot")));
}

WindowPickWay windowPickWay() {
    return windowPickWay(QDBusConnection::sessionBus());
}

PickedPicture pickWithDesktopPicker() {
    Screenshot shot = takeScreenshot(QDBusConnection::sessionBus(), true, kInteractiveTimeout);
    return PickedPicture{std::move(shot.image), shot.cancelled, std::move(shot.error)};
}

} // namespace pictavo::Portal
