#include "editor/terminal/PaneNotifier.h"

#include "EventuallyTrue.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace pictavo {
namespace {

// Run under dbus-run-session: the notifications reach the session bus as Notify calls from
// "Pictavo" with the title and body, the second of one identifier naming the first to replace.
TEST(PaneNotifier, PostsNotifyCallsOnTheSessionBus) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    QProcess monitor;
    monitor.start("dbus-monitor",
                  {"--session", "interface='org.freedesktop.Notifications',member='Notify'"});
    ASSERT_TRUE(monitor.waitForStarted());
    test::eventuallyTrue([] { return false; }, 500);
    PaneNotifier::post("pv-term-bell-TEST", "Pictavo", "Build — done");
    PaneNotifier::post("pv-term-bell-TEST", "Pictavo", "second");
    QByteArray seen;
    test::eventuallyTrue(
        [&] {
            seen += monitor.readAllStandardOutput();
            // The monitor may hand a message over in pieces: wait for the last body too.
            return seen.count("member=Notify") >= 2 && seen.contains("string \"second\"");
        },
        3000);
    monitor.kill();
    monitor.waitForFinished();
    EXPECT_EQ(seen.count("member=Notify"), 2) << seen.toStdString();
    EXPECT_TRUE(seen.contains("string \"Pictavo\""));
    EXPECT_TRUE(seen.contains("string \"Build — done\""));
    EXPECT_TRUE(seen.contains("string \"second\""));
}

} // namespace
} // namespace pictavo
