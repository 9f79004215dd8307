#pragma once

// The desktop portal's RemoteDesktop interface as a test scripts it, beside the scripted
// ScreenCast interface on the same object (a remote desktop share is one session of both): what
// it lends, each step it was asked, and every pointer call it received. Without `lendsPointer`
// the object has no RemoteDesktop interface at all, as a desktop that only shares its screen.
#include "FakeScreenCastPortal.h"

#include <functional>

namespace pictavo::test {

class FakeRemoteDesktop : public QDBusVirtualObject {
public:
    FakeScreenCast screenCast; // SelectSources, OpenPipeWireRemote, the properties, Close
    bool lendsPointer = true;
    uint deviceTypes = 3; // keyboard and pointer
    uint version = 2;
    uint startCode = 0;

    struct PointerCall {
        QString method;
        QString session;
        std::vector<QVariant> values; // after the session and the options
    };
    std::vector<QString> calls; // RemoteDesktop methods in the order called
    QVariantMap devicesOptions; // of SelectDevices
    std::vector<PointerCall> pointerCalls;
    // Called on the bus's thread (the test's main thread) for each discrete wheel call.
    std::function<void(uint axis, int steps)> onWheel;

    QString introspect(const QString &path) const override { return screenCast.introspect(path); }

    bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override {
        static const QString kRemoteDesktop =
            QStringLiteral("org.freedesktop.portal.RemoteDesktop");
        const QString iface = m.interface(), member = m.member();
        if (iface == QLatin1String("org.freedesktop.DBus.Properties") && member == "Get" &&
            m.arguments().value(0).toString() == kRemoteDesktop) {
            if (!lendsPointer) {
                c.send(m.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                    QStringLiteral("no such interface")));
                return true;
            }
            const QString name = m.arguments().value(1).toString();
            const uint value = name == "AvailableDeviceTypes" ? deviceTypes : version;
            c.send(m.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (iface != kRemoteDesktop)
            return screenCast.handleMessage(m, c);
        if (!lendsPointer)
            return false;
        calls.push_back(member);
        const QList<QVariant> args = m.arguments();
        if (member.startsWith(QLatin1String("NotifyPointer"))) {
            PointerCall call{member, qvariant_cast<QDBusObjectPath>(args.value(0)).path(), {}};
            for (int i = 2; i < args.size(); ++i)
                call.values.push_back(args[i]);
            pointerCalls.push_back(call);
            if (member == "NotifyPointerAxisDiscrete" && onWheel && args.size() >= 4)
                onWheel(args[2].toUInt(), args[3].toInt());
            c.send(m.createReply());
            return true;
        }
        const QVariantMap options = qdbus_cast<QVariantMap>(args.last());
        const QString sender = m.service();
        const QString request =
            Portal::requestPath(sender, options.value(QStringLiteral("handle_token")).toString());
        uint code = 0;
        QVariantMap results;
        if (member == "CreateSession") {
            screenCast.sessionPath =
                QStringLiteral("/org/freedesktop/portal/desktop/session/") +
                QString(sender).remove(':').replace('.', '_') + "/" +
                options.value(QStringLiteral("session_handle_token")).toString();
            results.insert(QStringLiteral("session_handle"), screenCast.sessionPath);
        } else if (member == "SelectDevices") {
            devicesOptions = options;
        } else if (member == "Start") {
            code = startCode;
            QList<WireStream> streams;
            streams.push_back(
                {screenCast.node,
                 {{QStringLiteral("position"), QVariant::fromValue(screenCast.position)},
                  {QStringLiteral("size"), QVariant::fromValue(screenCast.size)},
                  {QStringLiteral("source_type"), screenCast.sourceType}}});
            results.insert(QStringLiteral("streams"), QVariant::fromValue(streams));
            results.insert(QStringLiteral("devices"), deviceTypes & 3u);
            results.insert(QStringLiteral("restore_token"), QStringLiteral("remote-3"));
        } else {
            return false;
        }
        c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << code << results;
        c.send(response);
        return true;
    }
};

} // namespace pictavo::test
