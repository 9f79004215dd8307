/*
 * Drives the panel watch with a scripted window list and made-up times, so poll rates, process
 * look-ups and open and close reports are checked without a real panel or real waiting. The last
 * test runs the threaded watcher in real time: its polls read the fake while the test changes it,
 * and its reports arrive only when the test lets the event loop run.
 */
#include "app/watcher/ControlCenterWatch.h"
#include "app/watcher/ControlCenterWatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace pictavo {
namespace {

using Rect = ControlCenterWatch::Rect;
using SourceWindow = ControlCenterWatch::SourceWindow;

// Given as x, y, width, height; its right edge, 1080 + 360 = 1440, is that of the one screen
// below.
const Rect kPanel{1080, 0, 360, 540};
const std::vector<ControlCenterClassifier::Screen> kScreens{{{0, 0, 1440, 900}}};

// The panel process and its windows as a test sets them; thread-safe for the threaded watcher.
struct FakeCenter : ControlCenterWatch::Source {
    // Guards the fields within the methods. Tests that touch pid or lookups directly poll on their
    // own thread and need no lock.
    std::mutex m;
    std::optional<std::int64_t> pid = 500;
    std::vector<SourceWindow> list;
    int lookups = 0;

    // Replaces the whole list. An owner other than pid plays a restarted process that the watch
    // has not looked up yet.
    void setOpen(bool open, std::int64_t owner = 500) {
        std::lock_guard g(m);
        list.clear();
        // A window of another process first, then a module pop-over, then the body.
        list.push_back({std::int64_t(77), std::int64_t(22), Rect{0, 0, 400, 400}});
        if (open) {
            list.push_back({owner, std::int64_t(23), Rect{900, 30, 200, 200}});
            list.push_back({owner, std::int64_t(22), kPanel});
            // Same owner and same second value as the panel, but later in the list: a report must
            // carry the first one's rect.
            list.push_back({owner, std::int64_t(22), Rect{10, 10, 300, 300}});
        }
    }
    std::optional<std::int64_t> findProcess() override {
        std::lock_guard g(m);
        // Counted even when no process is found; the look-up test relies on that.
        ++lookups;
        return pid;
    }
    std::optional<std::vector<SourceWindow>> windows() override {
        std::lock_guard g(m);
        return list;
    }
    std::vector<ControlCenterClassifier::Screen> screens() override { return kScreens; }
};

TEST(ControlCenterWatchTest, OneReportPerOpenAndCloseWithTheFirstBodysRect) {
    FakeCenter center;
    ControlCenterWatch watch;
    std::vector<std::string> lines;
    double now = 0;
    const auto pollAt = [&](double t) {
        now = t;
        // A poll returns a report only when the state changes, so the lines collected are the
        // transitions.
        if (auto r = watch.poll(now, center))
            lines.push_back(ControlCenterWatch::logLine(*r));
    };
    center.setOpen(false);
    pollAt(0);
    EXPECT_DOUBLE_EQ(watch.period(), 1.0) << "idle polls are a second apart";
    center.setOpen(true);
    pollAt(1);
    EXPECT_DOUBLE_EQ(watch.period(), 0.25) << "an open panel is polled fast";
    // Eight more polls, from 1.25 to 3.0, see the same open panel and must add no line.
    for (int i = 0; i < 8; ++i)
        pollAt(1.25 + i * 0.25);
    center.setOpen(false);
    pollAt(3.5);
    EXPECT_DOUBLE_EQ(watch.period(), 1.0);
    // A second poll of the closed panel must not report the close again.
    pollAt(4.5);
    EXPECT_EQ(lines, (std::vector<std::string>{"ccwatch: open rect=360x540@(1080,0)",
                                               "ccwatch: close rect=-"}));
}

TEST(ControlCenterWatchTest, AHintKeepsPollsFastForThreeSeconds) {
    FakeCenter center;
    center.setOpen(false);
    ControlCenterWatch watch;
    watch.poll(0, center);
    EXPECT_FALSE(watch.fast());
    watch.noteUserActivity(10);
    // The panel stays closed, so only the hint at 10 can make polls fast: it still holds at 12.9
    // and has run out at 13.1.
    const std::pair<double, bool> cases[] = {{10, true}, {11.5, true}, {12.9, true}, {13.1, false}};
    for (const auto &[t, fast] : cases) {
        watch.poll(t, center);
        EXPECT_EQ(watch.fast(), fast) << t;
    }
}

// A new process id is found at the latest 40 polls after the last look-up; until then the new
// process's windows do not count. A missing process is looked up on every poll.
TEST(ControlCenterWatchTest, TheProcessIsLookedUpAgainAfterFortyPolls) {
    FakeCenter center;
    ControlCenterWatch watch;
    center.setOpen(false);
    watch.poll(0, center);
    EXPECT_EQ(center.lookups, 1);
    center.pid = 600;
    center.setOpen(true, 600);
    int opened = -1;
    // Polls 1 to 39 still look for windows of 500 and see none. Poll 40 looks the process up, gets
    // 600 and reports the panel in the same poll. The bound of 45 ends the loop if that never
    // happens.
    for (int i = 1; i <= 45 && opened < 0; ++i)
        if (auto r = watch.poll(i, center); r && r->open)
            opened = i;
    EXPECT_EQ(opened, 40);
    EXPECT_EQ(center.lookups, 2);

    center.pid = std::nullopt;
    ControlCenterWatch missing;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(missing.poll(i, center));
    // Two look-ups from before plus one for each of the five polls without a process. The panel is
    // still in the list but belongs to nobody known, so nothing is reported.
    EXPECT_EQ(center.lookups, 7);
}

TEST(ControlCenterWatchTest, PressesInTheTopFortyPointsAreHints) {
    const std::vector<ControlCenterClassifier::Screen> screens{{{0, 0, 1440, 900}},
                                                               {{1440, 100, 1920, 1080}}};
    // The strip starts at each screen's own top: the second screen's runs from y 100 to 140, so
    // (1500, 120) is a hint and (1500, 20) lies above it. The right edge counts as inside, 1440
    // and 3360 alike, while y 40 is already outside.
    const std::tuple<double, double, bool> cases[] = {
        {10, 0, true},     {1440, 39.5, true}, {10, 40, false},    {1500, 120, true},
        {1500, 20, false}, {3360, 100, true},  {3361, 100, false}, {700, 500, false},
    };
    for (const auto &[x, y, hint] : cases)
        EXPECT_EQ(ControlCenterWatch::inMenuBarStrip(x, y, screens), hint) << x << "," << y;
}

// Runs the event loop while waiting, because reports are delivered on this thread; sleeping alone
// would never let one through. The condition is tried once more after the time is up.
bool waitForWatch(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (done())
            return true;
        QThread::msleep(5);
    }
    return done();
}

// A report made just before stop() is not delivered after it; a later start() reports the
// panel again because stop() forgot it was open.
TEST(ControlCenterWatcherTest, StopDropsReportsInFlightAndStartReportsAgain) {
    auto source = std::make_unique<FakeCenter>();
    // Taken before the move, which hands over the pointer and leaves the object in place; usable
    // only while the watcher keeps its source.
    FakeCenter &center = *source;
    center.setOpen(true);
    ControlCenterWatcher watcher(std::move(source));
    std::vector<bool> changes;
    watcher.onChange = [&](bool open, std::optional<Rect> rect) {
        changes.push_back(open);
        EXPECT_EQ(rect.has_value(), open);
    };
    watcher.start();
    // The poll has seen the panel, but its report still waits for the main thread.
    for (int i = 0; i < 400 && !watcher.isOpen(); ++i)
        QThread::msleep(5);
    ASSERT_TRUE(watcher.isOpen());
    watcher.stop();
    // Gives a report still in the queue its chance to arrive; without this the empty list would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(watcher.isOpen());

    watcher.start();
    // Starting twice must not double the reports: exactly one change is expected below.
    watcher.start();
    ASSERT_TRUE(waitForWatch([&] { return !changes.empty(); }, 2000));
    EXPECT_EQ(changes, std::vector<bool>{true});
    const int before = watcher.pollCount();
    // The condition never holds, so this simply waits 600 ms with events running. At 0.25 s that
    // leaves room for two polls, at the idle rate of 1 s for one at most.
    waitForWatch([] { return false; }, 600);
    EXPECT_GE(watcher.pollCount() - before, 2) << "an open panel is polled every 0.25 s";
    EXPECT_EQ(changes.size(), 1u);
    center.setOpen(false);
    ASSERT_TRUE(waitForWatch([&] { return changes.size() == 2; }, 2000));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    watcher.stop();
}

} // namespace
} // namespace pictavo
