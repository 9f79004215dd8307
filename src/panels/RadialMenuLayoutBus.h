#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QRectF>
#include <QVariantMap>
#include <functional>

namespace pictavo {

// The HUD's frame announcements on the session bus, shared with a sibling menu-bar panel: the
// signal `layout` of the interface "jp.zantrel.hud" on the path "/jp/zantrel/hud", its one
// argument an a{sv} with "app", "visible" and, when visible, "x", "y", "w", "h" (screen space:
// origin at the lower left of the primary screen, y upwards, points).
class RadialMenuLayoutBus : public QObject {
    Q_OBJECT
public:
    static constexpr const char *path = "/jp/zantrel/hud";
    static constexpr const char *interface = "jp.zantrel.hud";
    static constexpr const char *member = "layout";

    // Starts listening on the connection; false when it is not connected.
    bool attach(QDBusConnection connection, std::function<void(const QVariantMap &)> received);
    // Announces this application's panel ("app" "pictavo").
    void post(bool visible, const QRectF &frame) const;

    // The announcement's argument.
    static QVariantMap layoutMap(bool visible, const QRectF &frame);

public slots:
    void onLayout(const QVariantMap &map);

private:
    std::optional<QDBusConnection> connection_;
    std::function<void(const QVariantMap &)> received_;
};

} // namespace pictavo
