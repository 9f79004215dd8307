/*
 * Runs the portal's shortcut sessions, and PortalHotKeys on top of them, against a scripted portal
 * on a private bus, with no desktop involved. The fixture opens two connections: one owns the
 * portal's service name and passes calls to FakeShortcutsPortal, the other is given to the code
 * under test. Tests set offered or bindCode before a call and afterwards read what the fake
 * recorded. press() plays the desktop's part, and because signals arrive asynchronously, their
 * effects are awaited with ASSERT_EVENTUALLY.
 */
#include "platform/portal/GlobalShortcutsPortal.h"
#include "platform/KeyNames.h"
#include "platform/portal/PortalHotKeys.h"

#include "EventuallyTrue.h"
#include "PrivateSessionBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <gtest/gtest.h>
#include <map>
#include <vector>

// The portal's a(sa{sv}) as the fake portal writes and reads it.
struct FakeShortcutEntry {
    QString id;
    QVariantMap properties;
};
// Lets QVariant carry the type. The macro specialises a Qt template and has to stand outside any
// namespace, which is why the struct and its operators are global.
Q_DECLARE_METATYPE(FakeShortcutEntry)

QDBusArgument &operator<<(QDBusArgument &arg, const FakeShortcutEntry &e) {
    // The begin and end calls wrap both fields into one structure; without them they would go out
    // as two separate values and the signature would not match.
    arg.beginStructure();
    arg << e.id << e.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument &operator>>(const QDBusArgument &arg, FakeShortcutEntry &e) {
    // Fields have to be read in the order they were written.
    arg.beginStructure();
    arg >> e.id >> e.properties;
    arg.endStructure();
    return arg;
}

namespace pictavo {
namespace {

using namespace std::chrono_literals;
using Status = Portal::Answer::Status;
using Entries = QList<FakeShortcutEntry>;

// org.freedesktop.portal.GlobalShortcuts as the test scripts it: it creates a session, binds
// what it is asked (each trigger described as "Press " + the preferred trigger), refuses a bind
// when told to, and answers the version property only when it is offered.
class FakeShortcutsPortal : public QDBusVirtualObject {
public:
    bool offered = true;
    // The code sent with the Response to a bind: 0 grants it, 1 means the user cancelled, 2 that
    // it ended some other way.
    uint bindCode = 0;
    QString sessionPath;
    QString boundSession;
    Entries asked; // the last bind's shortcuts
    // Set by a call on the current session's path and not reset by the fake, so it tells that a
    // close has happened, not how many.
    bool sessionClosed = false;

    QString introspect(const QString &) const override { return {}; }

    // A portal method answers in two steps: the reply names a request object, and the outcome
    // follows as a Response signal from that object. Its path is built from the caller's bus name
    // and the handle_token the caller chose, so a client can work it out and listen before it
    // calls.
    void respond(const QDBusConnection &c, const QDBusMessage &m, const QVariantMap &options,
                 uint code, const QVariantMap &results) {
        const QString path = Portal::requestPath(
            m.service(), options.value(QStringLiteral("handle_token")).toString());
        c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        QDBusMessage response = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << code << results;
        c.send(response);
    }

    // Returning false means the call was not handled, and Qt then answers it with an error; each
    // handled call sends its own reply before returning true.
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override {
        if (m.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
            m.member() == QLatin1String("Get")) {
            // The first argument of Get is the interface asked about. The property name is not
            // looked at: any property of the offered interface reads as 1.
            if (offered && m.arguments().value(0).toString() == Portal::kGlobalShortcutsInterface)
                c.send(m.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            else
                c.send(m.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                    QStringLiteral("no such interface")));
            return true;
        }
        // Sessions live below the portal's path. Any member called on the current session counts
        // as its close, and before the first CreateSession the path is empty, which no message's
        // path can equal.
        if (m.interface() == QLatin1String("org.freedesktop.portal.Session") &&
            m.path() == sessionPath) {
            sessionClosed = true;
            c.send(m.createReply());
            return true;
        }
        if (m.interface() != Portal::kGlobalShortcutsInterface)
            return false;
        if (m.member() == QLatin1String("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().value(0));
            // The path ends in the token the client chose, so sessions opened with different
            // tokens get different paths. Only the latest one is remembered.
            sessionPath = QStringLiteral("/org/freedesktop/portal/desktop/session/1_1/") +
                          options.value(QStringLiteral("session_handle_token")).toString();
            // The handle goes out as a plain string here, while BindShortcuts below receives it as
            // an object path.
            respond(c, m, options, 0,
                    {{QStringLiteral("session_handle"), QVariant::fromValue(sessionPath)}});
            return true;
        }
        // The four arguments are the session, the shortcuts, the parent window and the options;
        // the window is ignored.
        if (m.member() == QLatin1String("BindShortcuts") && m.arguments().size() == 4) {
            boundSession = qdbus_cast<QDBusObjectPath>(m.arguments().at(0)).path();
            asked = qdbus_cast<Entries>(m.arguments().at(1));
            Entries bound;
            // The description echoes the wish, so CTRL+SHIFT+4 comes back as "Press CTRL+SHIFT+4".
            // The list is sent even when bindCode refuses, which makes a client that overlooks the
            // code report shortcuts it does not have.
            for (const FakeShortcutEntry &e : asked)
                bound.push_back(
                    {e.id,
                     {{QStringLiteral("trigger_description"),
                       QStringLiteral("Press ") +
                           e.properties.value(QStringLiteral("preferred_trigger")).toString()}}});
            respond(c, m, qdbus_cast<QVariantMap>(m.arguments().at(3)), bindCode,
                    {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
            return true;
        }
        return false;
    }

    // The desktop's key press or release of a bound shortcut.
    void press(const QDBusConnection &c, const QString &session, const QString &id, bool down) {
        // Sent as a broadcast with the session, the id, a timestamp and options. A receiver can
        // tell its own shortcuts from another session's only by the session path.
        QDBusMessage signal = QDBusMessage::createSignal(
            Portal::kPath, Portal::kGlobalShortcutsInterface,
            down ? QStringLiteral("Activated") : QStringLiteral("Deactivated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1234)
               << QVariantMap();
        c.send(signal);
    }
};

class GlobalShortcutsPortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt can only write or read these types on the bus once they are registered, so this comes
        // before any call; repeating it for each test does no harm.
        qDBusRegisterMetaType<FakeShortcutEntry>();
        qDBusRegisterMetaType<Entries>();
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        portalBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-gs-portal"));
        client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("gs-client"));
        ASSERT_TRUE(portalBus.isConnected() && client.isConnected());
        // The object is in place before the service name is claimed, so no caller finds the name
        // without the object behind it. SubPath also hands the fake the calls on session objects
        // below the portal's path.
        ASSERT_TRUE(
            portalBus.registerVirtualObject(Portal::kPath, &portal, QDBusConnection::SubPath));
        ASSERT_TRUE(portalBus.registerService(Portal::kService));
    }
    void TearDown() override {
        // Connection names are global to the process: if they were left open, connectToBus in the
        // next test would return the old connection to a bus that is gone.
        portalBus.unregisterObject(Portal::kPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-gs-portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("gs-client"));
    }

    // Declared first, so the bus is started before the connections and destroyed after them.
    test::PrivateSessionBus bus{test::PrivateSessionBus::Activation::none};
    // QDBusConnection has no default constructor; the empty name gives an unconnected placeholder
    // until SetUp replaces it.
    QDBusConnection portalBus{QString()};
    QDBusConnection client{QString()};
    FakeShortcutsPortal portal;
};

// Held modifiers are joined as CTRL, ALT, SHIFT, LOGO with the key last; with none held, only the
// key's name remains.
TEST(GlobalShortcutsTrigger, ModifiersComeInThePortalsOrder) {
    EXPECT_EQ(Portal::triggerText(true, false, true, false, QStringLiteral("a")),
              QStringLiteral("CTRL+SHIFT+a"));
    EXPECT_EQ(Portal::triggerText(true, true, true, true, QStringLiteral("F5")),
              QStringLiteral("CTRL+ALT+SHIFT+LOGO+F5"));
    EXPECT_EQ(Portal::triggerText(false, false, false, false, QStringLiteral("Print")),
              QStringLiteral("Print"));
}

TEST_F(GlobalShortcutsPortalTest, OfferedOnlyWhereThePortalAnswersForTheInterface) {
    // The same connection is asked twice with opposite answers, so a remembered first result would
    // fail the second round.
    for (bool offered : {true, false}) {
        portal.offered = offered;
        EXPECT_EQ(Portal::globalShortcutsOffered(client), offered);
    }
}

// A session binds the set in one call; the desktop's presses and releases of this session's
// shortcuts reach the handlers (another session's do not); closing the object closes the session.
TEST_F(GlobalShortcutsPortalTest, BoundShortcutsPressIntoTheHandlers) {
    std::string error;
    auto session = Portal::GlobalShortcutsSession::open(client, &error, 5s);
    ASSERT_TRUE(session) << error;
    EXPECT_EQ(session->handle(), portal.sessionPath);
    std::vector<QString> pressed, released;
    // The handlers take the shortcut's id, and the lists they fill are checked only after the last
    // signal has come in.
    session->onActivated([&](const QString &id) { pressed.push_back(id); });
    session->onDeactivated([&](const QString &id) { released.push_back(id); });

    std::vector<Portal::BoundShortcut> bound;
    const Portal::Answer answer = session->bind(
        {{QStringLiteral("captureArea"), QStringLiteral("Capture Area"),
          QStringLiteral("CTRL+SHIFT+4")},
         {QStringLiteral("captureFullscreen"), QStringLiteral("Capture Full Screen"), QString()}},
        &bound, 5s);
    ASSERT_EQ(answer.status, Status::granted) << answer.error;
    EXPECT_EQ(portal.boundSession, session->handle());
    ASSERT_EQ(portal.asked.size(), 2);
    EXPECT_EQ(portal.asked[0].id, QStringLiteral("captureArea"));
    EXPECT_EQ(portal.asked[0].properties.value(QStringLiteral("description")).toString(),
              QStringLiteral("Capture Area"));
    EXPECT_EQ(portal.asked[0].properties.value(QStringLiteral("preferred_trigger")).toString(),
              QStringLiteral("CTRL+SHIFT+4"));
    // No preferred trigger: the key is left out, the desktop chooses.
    EXPECT_FALSE(portal.asked[1].properties.contains(QStringLiteral("preferred_trigger")));
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[0].id, QStringLiteral("captureArea"));
    EXPECT_EQ(bound[0].triggerDescription, QStringLiteral("Press CTRL+SHIFT+4"));

    // The other session's press goes out first. The bus keeps one sender's messages in order, so
    // once the release sent last has arrived this press has been delivered too, and its absence
    // from the list is meaningful.
    portal.press(portalBus, QStringLiteral("/org/freedesktop/portal/desktop/session/1_1/other"),
                 QStringLiteral("captureArea"), true);
    portal.press(portalBus, session->handle(), QStringLiteral("captureFullscreen"), true);
    portal.press(portalBus, session->handle(), QStringLiteral("captureFullscreen"), false);
    ASSERT_EVENTUALLY(!released.empty(), 5000);
    EXPECT_EQ(pressed, std::vector<QString>{QStringLiteral("captureFullscreen")});
    EXPECT_EQ(released, std::vector<QString>{QStringLiteral("captureFullscreen")});

    session.reset();
    ASSERT_EVENTUALLY(portal.sessionClosed, 5000);
}

TEST_F(GlobalShortcutsPortalTest, ARefusedBindSaysSoAndBindsNothing) {
    std::string error;
    auto session = Portal::GlobalShortcutsSession::open(client, &error, 5s);
    ASSERT_TRUE(session) << error;
    for (uint code : {1u, 2u}) {
        portal.bindCode = code;
        // Starts with an entry in it, so the check below shows that a failed bind empties the list
        // and does not merely leave it alone.
        std::vector<Portal::BoundShortcut> bound{{QStringLiteral("stale"), QString()}};
        const Portal::Answer answer = session->bind(
            {{QStringLiteral("captureArea"), QStringLiteral("Capture Area"), QString()}}, &bound,
            5s);
        // Code 1 has to be told apart from code 2. Both rounds use the same session, so a failed
        // bind must not stop the next from being asked.
        EXPECT_EQ(answer.status, code == 1 ? Status::cancelled : Status::refused);
        EXPECT_TRUE(bound.empty());
    }
}

// The hot keys of a Wayland session: stored combinations become the portal's triggers, bound as
// one set per change, and a press reaches the handler with the combination's id.
TEST_F(GlobalShortcutsPortalTest, HotKeysBindTheirCombinationsAndPressThroughThePortal) {
    // The stored command bit becomes CTRL and the control bit becomes LOGO. So 0x120000 with key 0
    // reads CTRL+SHIFT+a, and 0x40000 with key 96 reads LOGO+F5.
    constexpr std::uint64_t command = 0x100000, shift = 0x20000, control = 0x40000;
    constexpr std::uint16_t keyA = 0, keyF5 = 96; // stored key codes
    PortalHotKeys keys(client);
    std::vector<std::uint32_t> pressed;
    keys.setHandler([&](std::uint32_t id) { pressed.push_back(id); });
    EXPECT_TRUE(keys.add(7, keyA, command | shift));
    EXPECT_TRUE(keys.add(9, keyF5, control));
    EXPECT_FALSE(keys.add(11, keyF5, control)) << "one combination, one owner";
    // The fake is read straight afterwards without waiting, so the bind must have been made when
    // this returns. The rebind after remove() comes later by itself and is awaited.
    keys.bindNow();
    ASSERT_EQ(portal.asked.size(), 2);
    // Named by the combination, which stays the same from one start to the next.
    EXPECT_EQ(portal.asked[0].id, QStringLiteral("CTRL+SHIFT+a"));
    EXPECT_EQ(portal.asked[0].properties.value(QStringLiteral("preferred_trigger")).toString(),
              QStringLiteral("CTRL+SHIFT+a"));
    EXPECT_EQ(portal.asked[1].properties.value(QStringLiteral("preferred_trigger")).toString(),
              QStringLiteral("LOGO+F5"));
    // Kept to send the press into this session and, after the removal, to see that a different one
    // was bound.
    const QString first = portal.boundSession;
    portal.press(portalBus, first, QStringLiteral("LOGO+F5"), true);
    ASSERT_EVENTUALLY(!pressed.empty(), 5000);
    // The portal knows only the name LOGO+F5; the handler must get back the number given to add().
    EXPECT_EQ(pressed, std::vector<std::uint32_t>{9});

    // A removal binds the rest in a new session; the old one is closed.
    keys.remove(9);
    ASSERT_EVENTUALLY(portal.asked.size() == 1, 5000);
    EXPECT_NE(portal.boundSession, first);
    EXPECT_TRUE(portal.sessionClosed);

    // Switched off before the second object is made: its add() fails although the combination is
    // free there.
    portal.offered = false;
    PortalHotKeys none(client);
    EXPECT_FALSE(none.add(1, keyA, command));
}

// The desktop's list shows what each shortcut does, by the name it was added with; one added
// without a name is called after its combination.
TEST_F(GlobalShortcutsPortalTest, EachShortcutIsDescribedByItsActionsName) {
    constexpr std::uint64_t command = 0x100000, shift = 0x20000;
    constexpr std::uint16_t keyA = 0, keyF5 = 96;
    PortalHotKeys keys(client);
    EXPECT_TRUE(keys.add(3, keyA, command | shift, QStringLiteral("Capture Area")));
    EXPECT_TRUE(keys.add(4, keyF5, shift));
    keys.bindNow();
    ASSERT_EQ(portal.asked.size(), 2);
    // Keyed by id, so the check does not depend on the order in which the shortcuts were bound.
    std::map<QString, QString> described;
    for (const auto &asked : portal.asked)
        described[asked.id] = asked.properties.value(QStringLiteral("description")).toString();
    EXPECT_EQ(described[QStringLiteral("CTRL+SHIFT+a")], QStringLiteral("Capture Area"));
    EXPECT_EQ(described[QStringLiteral("SHIFT+F5")], QStringLiteral("Pictavo SHIFT+F5"));
    // Taken away and given again under another name: the new name is the one bound.
    keys.remove(3);
    // Accepted because remove(3) freed the combination. The portal's id stays CTRL+SHIFT+a, and
    // only the number and the description change.
    EXPECT_TRUE(keys.add(5, keyA, command | shift, QStringLiteral("Capture Window")));
    keys.bindNow();
    ASSERT_EQ(portal.asked.size(), 2);
    for (const auto &asked : portal.asked)
        if (asked.id == QStringLiteral("CTRL+SHIFT+a")) {
            EXPECT_EQ(asked.properties.value(QStringLiteral("description")).toString(),
                      QStringLiteral("Capture Window"));
        }
}

TEST(GlobalShortcutsPortal, NoPortalNoSession) {
    // A bus outside the fixture, on which no fake claims the portal's name. The query must answer
    // false, and open() must return no session and leave a reason in error.
    test::PrivateSessionBus bus{test::PrivateSessionBus::Activation::none};
    QDBusConnection client =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("gs-none"));
    std::string error;
    EXPECT_FALSE(Portal::globalShortcutsOffered(client));
    EXPECT_FALSE(Portal::GlobalShortcutsSession::open(client, &error, 2s));
    EXPECT_FALSE(error.empty());
    QDBusConnection::disconnectFromBus(QStringLiteral("gs-none"));
}

} // namespace
} // namespace pictavo
