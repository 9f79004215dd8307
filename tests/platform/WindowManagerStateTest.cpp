#include "platform/WindowManagerState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

using namespace pictavo;
using Shown = WindowManagerState::Shown;

namespace {

std::string words(std::initializer_list<std::uint32_t> values) {
    std::string raw;
    for (std::uint32_t v : values)
        raw.append(reinterpret_cast<const char *>(&v), sizeof v);
    return raw;
}

QString runTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(5000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool windowManagerRuns() {
    return runTool(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QStringLiteral("window id"));
}

std::uint32_t activeWindow() {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("window id # (0x[0-9a-f]+)"))
            .match(runTool(QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    return m.hasMatch() ? std::uint32_t(m.captured(1).toULongLong(nullptr, 16)) : 0;
}

template <class F> bool waitUntil(F &&done, int ms = 5000, int stepMs = 20) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(stepMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

} // namespace

// WM_STATE's first word, in the server's byte order; the icon window after it does not matter.
TEST(WindowManagerState, ReadsTheStateWordOfWmState) {
    const struct {
        std::string raw;
        Shown expected;
    } cases[] = {
        {words({1, 0}), Shown::normal},
        {words({3, 0x1234}), Shown::iconic},
        {words({0, 0}), Shown::withdrawn},
        {words({3}), Shown::iconic},
        {words({2, 0}), Shown::unknown}, // the retired "zoomed" state
        {words({7, 0}), Shown::unknown},
        {std::string("\x03\x00\x00", 3), Shown::unknown}, // shorter than a word
        {std::string(), Shown::unknown},                  // no property at all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw.size());
        EXPECT_EQ(WindowManagerState::fromWmState(c.raw), c.expected);
    }
}

// Off the xcb platform a window id is no X window: nothing is asked of an X server.
TEST(WindowManagerState, OffTheXPlatformTheAnswerIsUnknown) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "runs on the plain platforms";
    QWidget w;
    w.resize(80, 60);
    w.show();
    const auto id = static_cast<std::uint32_t>(w.winId());
    EXPECT_EQ(WindowManagerState::shown(id), Shown::unknown);
    EXPECT_FALSE(WindowManagerState::restoreAndActivate(id));
}

// A window minimised through the window manager reads iconic from the window manager's own
// property, and comes back mapped and active, without the toolkit's help.
TEST(WindowManagerState, AMinimisedWindowIsSeenIconicAndComesBack) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server (xcb)";
    for (const char *tool : {"xprop", "xdotool", "openbox"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    QProcess wm;
    // However the test ends, the next one must not meet this one's window manager leaving.
    struct EndOwnWindowManager {
        QProcess &wm;
        ~EndOwnWindowManager() {
            if (wm.state() == QProcess::NotRunning)
                return;
            wm.terminate();
            if (!wm.waitForFinished(10000)) {
                wm.kill();
                wm.waitForFinished(5000);
            }
        }
    } endOwnWindowManager{wm};
    {
        QWidget w;
        w.resize(200, 120);
        w.show();
        const auto id = static_cast<std::uint32_t>(w.winId());
        // Shows the window again until the window manager has taken it: one that has just
        // announced itself may drop a map request it gets while still setting up.
        const auto managed = [&](int ms) {
            return waitUntil(
                [&] {
                    if (WindowManagerState::shown(id) == Shown::normal)
                        return true;
                    w.hide();
                    w.show();
                    return false;
                },
                ms, 300);
        };
        // An announced window manager counts only once it takes the window (an earlier test's
        // openbox may still be leaving on a busy machine).
        if (!windowManagerRuns() || !managed(1500)) {
            wm.start(QStringLiteral("openbox"), {QStringLiteral("--replace")});
            ASSERT_TRUE(wm.waitForStarted(5000));
            ASSERT_TRUE(waitUntil(windowManagerRuns, 10000)) << "openbox did not take the screen";
            ASSERT_TRUE(managed(20000)) << "openbox manages no window";
        }
        // Twice, with a way back between: the second round is the one the toolkit misses.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            runTool(QStringLiteral("xdotool"),
                    {QStringLiteral("windowminimize"), QString::number(id)});
            ASSERT_TRUE(waitUntil([&] { return WindowManagerState::shown(id) == Shown::iconic; }));
            EXPECT_TRUE(WindowManagerState::restoreAndActivate(id));
            EXPECT_TRUE(waitUntil([&] { return WindowManagerState::shown(id) == Shown::normal; }));
            EXPECT_TRUE(waitUntil([&] { return activeWindow() == id; }));
        }
    }
}
