/*
 * Checks the copy-path and reveal commands from outside the process: xclip reads the clipboard
 * back and dbus-monitor prints the bus traffic. It needs the xcb platform and the three tools, and
 * is skipped otherwise. The bus must be up before its monitor, and the monitor before the reveal,
 * or the call could pass unrecorded.
 */
#include "editor/sidebars/HistoryMenuCommands.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <optional>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// Runs a program while this process keeps answering X requests (it owns the clipboard).
QByteArray historyXRun(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return {};
    (void)QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000);
    // Still running after ten seconds: the program is killed and reaped before p goes away, and
    // the caller gets the same empty array as for a failed start.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return p.readAllStandardOutput();
}

TEST(HistoryMenuX, CopyPathAndRevealOnTheRealServer) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server";
    for (const char *tool : {"xclip", "dbus-daemon", "dbus-monitor"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "needs " << tool;
    // The space tells the two forms apart: the clipboard must hold "two words.png", the bus
    // "two%20words.png".
    const QList<QUrl> urls = {QUrl::fromLocalFile("/tmp/lib/one.png"),
                              QUrl::fromLocalFile("/tmp/lib/two words.png"),
                              QUrl::fromLocalFile("/tmp/lib/three.gif")};
    ASSERT_TRUE(HistoryMenuCommands::historyMenuCopyPath(QVariant::fromValue(urls), {}));
    EXPECT_EQ(historyXRun(QStringLiteral("xclip"), {"-selection", "clipboard", "-o"}),
              QByteArray("/tmp/lib/one.png\n/tmp/lib/two words.png\n/tmp/lib/three.gif"));

    // Reveal on a session bus of the test's own, watched by a monitor.
    QProcess bus;
    // Without forking the daemon stays this process's child, so kill() reaches it; its address
    // arrives on stdout.
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.canReadLine(); }, 5000));
    const QByteArray address = bus.readLine().trimmed();
    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"), {"--address", QString::fromLatin1(address),
                                                   "interface='org.freedesktop.FileManager1'"});
    ASSERT_TRUE(monitor.waitForStarted(5000));
    // Started means only that the process runs; the pause gives it time to connect and begin
    // watching.
    QTest::qWait(500);
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // No file manager answers on this bus: the call is seen, and the reveal, answered later on
    // the main thread, reports failure.
    std::optional<bool> shown;
    EXPECT_TRUE(HistoryMenuCommands::historyMenuRevealInFinder(QVariant::fromValue(urls),
                                                               [&](bool s) { shown = s; }));
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
    // An empty optional means no answer yet, which keeps a callback that never ran apart from a
    // reported false.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, 8000));
    EXPECT_EQ(shown, std::optional<bool>(false));
    QByteArray seen;
    (void)QTest::qWaitFor(
        [&] {
            // Output comes in pieces, so it is accumulated; the last file's name shows that the
            // earlier ones have arrived.
            seen += monitor.readAllStandardOutput();
            return seen.contains("three.gif");
        },
        5000);
    monitor.kill();
    bus.kill();
    monitor.waitForFinished(1000);
    bus.waitForFinished(1000);
    EXPECT_TRUE(seen.contains("member=ShowItems")) << seen.toStdString();
    for (const QUrl &u : urls)
        EXPECT_TRUE(seen.contains(u.toEncoded())) << u.toEncoded().toStdString();
}

} // namespace
} // namespace pictavo
