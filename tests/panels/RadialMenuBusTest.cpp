/*
 * Runs a radial menu against a private D-Bus daemon and checks both what it announces and how it
 * reacts to another program's announcement. Outgoing signals are printed by dbus-monitor, gathered
 * in one text buffer and searched there; the incoming one is sent by gdbus, playing the sibling.
 * The order matters: the daemon must give its address before anything connects, and the monitor
 * must be listening before the menu sends its first layout.
 */
#include "HotKeyCenterTestSupport.h"
#include "foundation/Settings.h"
#include "panels/RadialMenu.h"
#include "platform/Defaults.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// A private session bus for one test, so nothing reaches the user's own bus.
class RadialMenuPrivateBus {
public:
    RadialMenuPrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
                       QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
        // The daemon prints its address on standard output, file descriptor 1. If it doesn't start
        // or stays silent, address_ remains empty, and the test checks for that before it
        // connects.
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~RadialMenuPrivateBus() {
        // QtDBus keeps connections by name, so this name must be the one given to connectToBus.
        // The connection is dropped while the daemon still runs.
        QDBusConnection::disconnectFromBus(QStringLiteral("hud-test"));
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }
    const QString &address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

} // namespace

TEST(RadialMenuBus, AnnouncesItselfAndStacksAboveTheSibling) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("dbus-monitor")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty())
        GTEST_SKIP() << "needs dbus-daemon, dbus-monitor and gdbus";
    RadialMenuPrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection connection =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("hud-test"));
    ASSERT_TRUE(connection.isConnected());

    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--address"), bus.address(),
                   QStringLiteral("type='signal',interface='jp.zantrel.hud'")});
    ASSERT_TRUE(monitor.waitForStarted(5000));
    QByteArray seen;
    auto readMonitor = [&] {
        seen += monitor.readAllStandardOutput();
        return seen;
    };
    // The monitor prints this once it is on the bus. Signals sent earlier would be lost to it.
    test::eventuallyTrue([&] { return readMonitor().contains("NameAcquired"); }, 10000);

    test::HotKeyEffectsRecorder rec;
    // A remembered sibling height makes the menu wait for the sibling; its answer replaces the 100
    // with 90 further down.
    Settings::shared().defaults().setDouble("hud.peer.h", 100);
    RadialMenu menu(RadialMenuScheduler::mainLoop());
    menu.attachBus(connection);

    // At launch: hidden, announced as "pictavo".
    menu.postLayout(false, QRectF());
    // dbus-monitor may hand the message over in pieces: wait for the array's closing bracket.
    auto layoutMessage = [&] {
        const qsizetype at = readMonitor().indexOf("member=layout");
        return at < 0 ? QByteArray() : seen.mid(at);
    };
    ASSERT_TRUE(test::eventuallyTrue([&] { return layoutMessage().contains("\n   ]"); }, 10000))
        << seen.constData();
    const QByteArray launch = layoutMessage();
    EXPECT_TRUE(launch.contains("string \"pictavo\"")) << launch.constData();
    EXPECT_TRUE(launch.contains("boolean false")) << launch.constData();
    // A hidden menu announces no coordinates.
    EXPECT_FALSE(launch.contains("string \"x\"")) << launch.constData();

    // Held back for the sibling, which answers 0.3 s later.
    menu.showForControlCenter(std::nullopt);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_FALSE(menu.panel()->isVisible());
    // The condition is never true, so this simply keeps the event loop running for 300 ms.
    test::eventuallyTrue([] { return false; }, 300);
    const int emitted = test::hotKeyRun(
        QStringLiteral("gdbus"),
        {QStringLiteral("emit"), QStringLiteral("--session"), QStringLiteral("--object-path"),
         QStringLiteral("/jp/zantrel/hud"), QStringLiteral("--signal"),
         QStringLiteral("jp.zantrel.hud.layout"),
         QStringLiteral("{'app': <'tarnvale'>, 'visible': <true>, 'x': <200.4>, 'y': <150.0>, "
                        "'w': <400.0>, 'h': <90.0>}")},
        20000, bus.address());
    ASSERT_EQ(emitted, 0);
    // (Waited for by place, not only by visibility: on a loaded machine gdbus may start late.)
    test::eventuallyTrue(
        [&] {
            // Y grows upwards here: 150 + 90 + 8 = 248, and x 200.4 is rounded to 200.
            return menu.panel()->isVisible() &&
                   menu.debugPanelFrame()->topLeft() == QPointF(200, 248);
        },
        3000);
    ASSERT_TRUE(menu.panel()->isVisible());
    EXPECT_FALSE(menu.ccWaitingPeer());
    EXPECT_EQ(menu.debugPanelFrame()->topLeft(), QPointF(200, 248)); // above it, 8 apart
    EXPECT_EQ(Settings::shared().defaults().number("hud.peer.h"), 90.0);
    // The 0.7 s fallback never fires.
    test::eventuallyTrue([] { return false; }, 800);
    EXPECT_EQ(menu.debugPanelFrame()->topLeft(), QPointF(200, 248));

    // The move was announced with the new frame, and closing announces the HUD hidden.
    seen.clear();
    menu.dismiss();
    // The launch message already held "boolean false", so the buffer had to be emptied before
    // dismiss() for this match to mean the closing.
    ASSERT_TRUE(
        test::eventuallyTrue([&] { return readMonitor().contains("boolean false"); }, 10000));
    monitor.kill();
    monitor.waitForFinished(2000);
    // The settings object is shared by the whole process, so the height would otherwise reach
    // later tests.
    Settings::shared().defaults().remove("hud.peer.h");
}
