/*
 * Repeats a bar drag and some arrow keys with real pointer and keyboard input on an X server, and
 * skips itself where there is none. The drag is checked through the interval callback, which
 * writes each move back into the rows, and the keys through a log and the parent's list of keys
 * passed on. Input arrives through the event loop, so each batch is followed by a wait before the
 * checks.
 */
#include "TimelineTestSupport.h"
#include "XdotoolDrag.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/VideoTimelineView.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

// The timeline on the real X server, driven by xdotool as a user's hand would.
TEST(VideoTimelineMouseX, BarDragAndArrowKeysOnTheRealServer) {
    if (!onRealXServer())
        GTEST_SKIP() << "needs the xcb platform and xdotool";
    TrackTimeline track;
    track.duration = track.trimOut = 10;
    KeyParent window;
    window.resize(1150, 200);
    // The window is the view's parent and deletes it, so the reference needs no cleanup.
    auto &view = *new VideoTimelineView(&window);
    view.setTrack(&track);
    view.resize(1150, 200);
    view.snapEnabled = false;
    VideoTimelineView::Row base, bar;
    base.annIndex = -1;
    bar.annIndex = 0;
    bar.tIn = 1;
    bar.tOut = 3;
    view.setRows({base, bar});
    std::vector<std::pair<double, double>> moves;
    int begins = 0;
    view.onDragBegin = [&] { ++begins; };
    view.onMoveInterval = [&](int, double i, double o) {
        moves.emplace_back(i, o);
        auto rows = view.rows();
        rows[1].tIn = i;
        rows[1].tOut = o;
        view.setRows(rows);
    };
    QStringList keys;
    view.onNudge = [&](double dx, double dy) {
        keys << QString("nudge %1 %2").arg(dx).arg(dy);
        return false;
    };
    view.onFrameStep = [&](int d) { keys << QString("step %1").arg(d); };

    window.move(40, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTest::qWait(300);
    const double y = view.rowRect(1).y + 15;
    // xdotool works in screen coordinates, so the point is mapped once the window is in place. x
    // 150 lies on the bar, which spans 100 to 300.
    const QPoint from = view.mapToGlobal(QPoint(150, int(y)));
    ASSERT_TRUE(xdotool(xdotoolDragArgs(from, from + QPoint(100, 0), 5, "0.2")));
    QTest::qWait(300);
    QApplication::processEvents();
    // One drag begins once however many moves arrive; their number is left open and only the last
    // is compared.
    EXPECT_EQ(begins, 1);
    ASSERT_FALSE(moves.empty());
    EXPECT_NEAR(moves.back().first, 2, 1e-9); // 100 points: one second
    EXPECT_NEAR(moves.back().second, 4, 1e-9);

    // Without the focus the keys would not reach the view first.
    view.setFocus();
    ASSERT_TRUE(xdotool({"key", "shift+Right"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+Right"}));
    ASSERT_TRUE(xdotool({"key", "Up"}));
    QTest::qWait(300);
    QApplication::processEvents();
    // Up, answered false, has no frame to step: it goes on to the parent, as ctrl+Right does
    // without asking the editor.
    EXPECT_EQ(keys, (QStringList{"nudge 10 0", "step 1", "nudge 0 -1"}));
    EXPECT_EQ(window.passedOn,
              (QStringList{QString::number(Qt::Key_Right), QString::number(Qt::Key_Up)}));
}

} // namespace
} // namespace pictavo::test
