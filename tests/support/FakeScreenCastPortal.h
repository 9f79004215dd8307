#pragma once

// The desktop portal's ScreenCast interface as a test scripts it, served on a bus of the test's
// own: the properties it offers, how Start answers, and what each step was asked. The PipeWire
// socket it hands out is whatever descriptor the test gives it. It shares a monitor, or one
// window (sourceTypes with 2, sourceType 2, withPosition false, as desktops share a window).
// It may also serve the Screenshot portal's interactive pick, answering with a file of the
// test's.
#include "platform/portal/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <vector>

namespace pictavo::test {

// The wire forms of Start's answer, a(ua{sv}) with "(ii)" pairs inside.
struct WirePair {
    int a = 0, b = 0;
};
struct WireStream {
    uint node = 0;
    QVariantMap props;
};

} // namespace pictavo::test

Q_DECLARE_METATYPE(pictavo::test::WirePair)
Q_DECLARE_METATYPE(pictavo::test::WireStream)

namespace pictavo::test {

inline QDBusArgument &operator<<(QDBusArgument &arg, const WirePair &p) {
    arg.beginStructure();
    arg << p.a << p.b;
    arg.endStructure();
    return arg;
}
inline const QDBusArgument &operator>>(const QDBusArgument &arg, WirePair &p) {
    arg.beginStructure();
    arg >> p.a >> p.b;
    arg.endStructure();
    return arg;
}
inline QDBusArgument &operator<<(QDBusArgument &arg, const WireStream &s) {
    arg.beginStructure();
    arg << s.node << s.props;
    arg.endStructure();
    return arg;
}
inline const QDBusArgument &operator>>(const QDBusArgument &arg, WireStream &s) {
    arg.beginStructure();
    arg >> s.node >> s.props;
    arg.endStructure();
    return arg;
}

class FakeScreenCast : public QDBusVirtualObject {
public:
    uint sourceTypes = 1;
    uint cursorModes = 3;
    uint version = 4;
    uint startCode = 0;        // Start's response code
    bool startSilent = false;  // Start never answers
    bool noStreams = false;    // Start answers granted without streams
    bool refuseRemote = false; // OpenPipeWireRemote fails
    QString tokenGiven = QStringLiteral("restore-2");
    uint node = 47;                          // the stream's PipeWire node
    WirePair position{0, 0}, size{640, 400}; // the shared output, desktop points
    uint sourceType = 1;                     // a monitor
    bool withPosition = true;                // a window's stream has no place on the desktop
    int remoteFd = -1;                       // handed out by OpenPipeWireRemote

    std::vector<QString> calls; // methods in the order called
    QVariantMap selectOptions;  // of SelectSources
    std::vector<QString> closedSessions;
    std::vector<QString> closedRequests;
    QString sessionPath;

    // The Screenshot portal: absent unless `screenshot`; its answer is `screenshotCode` and,
    // when granted, `screenshotUri`.
    bool screenshot = false;
    uint screenshotCode = 0;
    QString screenshotUri;
    QVariantMap screenshotOptions; // of the last Screenshot call
    int screenshotCalls = 0;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override {
        const QString iface = m.interface(), member = m.member();
        if (iface == QLatin1String("org.freedesktop.portal.Request") && member == "Close") {
            closedRequests.push_back(m.path());
            c.send(m.createReply());
            return true;
        }
        if (iface == QLatin1String("org.freedesktop.portal.Session") && member == "Close") {
            closedSessions.push_back(m.path());
            c.send(m.createReply());
            return true;
        }
        if (iface == QLatin1String("org.freedesktop.DBus.Properties") && member == "Get") {
            const QString name = m.arguments().value(1).toString();
            if (m.arguments().value(0).toString() == "org.freedesktop.portal.Screenshot" &&
                !screenshot) {
                c.send(m.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                    QStringLiteral("no Screenshot portal")));
                return true;
            }
            const uint value = name == "AvailableSourceTypes"   ? sourceTypes
                               : name == "AvailableCursorModes" ? cursorModes
                                                                : version;
            c.send(m.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (iface == QLatin1String("org.freedesktop.portal.Screenshot") && screenshot &&
            member == "Screenshot")
            return answerScreenshot(m, c);
        if (iface != QLatin1String("org.freedesktop.portal.ScreenCast"))
            return false;
        calls.push_back(member);
        const QString sender = m.service();
        const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().last());
        const QString token = options.value(QStringLiteral("handle_token")).toString();
        const QString request = Portal::requestPath(sender, token);
        if (member == "OpenPipeWireRemote") {
            if (refuseRemote || remoteFd < 0) {
                c.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                          QStringLiteral("no remote")));
                return true;
            }
            c.send(m.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(remoteFd))));
            return true;
        }
        uint code = 0;
        QVariantMap results;
        if (member == "CreateSession") {
            sessionPath = QStringLiteral("/org/freedesktop/portal/desktop/session/") +
                          QString(sender).remove(':').replace('.', '_') + "/" +
                          options.value(QStringLiteral("session_handle_token")).toString();
            results.insert(QStringLiteral("session_handle"), sessionPath);
        } else if (member == "SelectSources") {
            selectOptions = options;
        } else if (member == "Start") {
            if (startSilent) {
                c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
                return true;
            }
            code = startCode;
            if (!noStreams) {
                QList<WireStream> streams;
                QVariantMap props{{QStringLiteral("size"), QVariant::fromValue(size)},
                                  {QStringLiteral("source_type"), sourceType}};
                if (withPosition)
                    props.insert(QStringLiteral("position"), QVariant::fromValue(position));
                streams.push_back({node, props});
                results.insert(QStringLiteral("streams"), QVariant::fromValue(streams));
            }
            if (!tokenGiven.isEmpty())
                results.insert(QStringLiteral("restore_token"), tokenGiven);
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

private:
    bool answerScreenshot(const QDBusMessage &m, const QDBusConnection &c) {
        ++screenshotCalls;
        screenshotOptions = qdbus_cast<QVariantMap>(m.arguments().last());
        const QString request = Portal::requestPath(
            m.service(), screenshotOptions.value(QStringLiteral("handle_token")).toString());
        c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QVariantMap results;
        if (screenshotCode == 0)
            results.insert(QStringLiteral("uri"), screenshotUri);
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << screenshotCode << results;
        c.send(response);
        return true;
    }
};

// The fake's wire types, known to Qt DBus (once is enough; again does no harm).
inline void registerScreenCastWireTypes() {
    qDBusRegisterMetaType<WirePair>();
    qDBusRegisterMetaType<WireStream>();
    qDBusRegisterMetaType<QList<WireStream>>();
}

// The fake served as the desktop portal on a connection of its own, named `name`, to the bus
// at `address` (the session bus when empty); no longer served once this object is gone.
class ServedScreenCast {
public:
    ServedScreenCast(const QString &address, const QString &name) : name_(name) {
        registerScreenCastWireTypes();
        connection = address.isEmpty()
                         ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                         : QDBusConnection::connectToBus(address, name);
        serving_ =
            connection.isConnected() &&
            connection.registerVirtualObject(Portal::kPath, &portal, QDBusConnection::SubPath) &&
            connection.registerService(Portal::kService);
    }
    ~ServedScreenCast() {
        connection.unregisterObject(Portal::kPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(name_);
    }
    ServedScreenCast(const ServedScreenCast &) = delete;
    ServedScreenCast &operator=(const ServedScreenCast &) = delete;

    // False when the bus could not be reached or another program owns the portal's name.
    bool serving() const { return serving_; }

    FakeScreenCast portal;
    QDBusConnection connection{QString()};

private:
    QString name_;
    bool serving_ = false;
};

} // namespace pictavo::test
