/*
 * Clicks arrow keys on a timeline view whose callbacks all append to one log, so the joined text
 * pins the calls and their order. An arrow goes to onNudge first: an answer of true ends it, while
 * false lets Left or Right step a frame and sends Up on to the parent. Ctrl with an arrow, and a
 * letter, go to the parent without touching the log.
 */
#include "TimelineTestSupport.h"
#include "video/timeline/VideoTimelineView.h"

#include <QKeyEvent>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

TEST(VideoTimelineKeys, ArrowsNudgeThenStepFramesAndPassTheRestOn) {
    KeyParent parent;
    auto *view = new VideoTimelineView(&parent);
    QStringList log;
    // Captured by reference, so setting it later changes the answer of the callback already
    // installed.
    bool handled = false;
    view->onNudge = [&](double dx, double dy) {
        log << QString("nudge %1 %2").arg(dx).arg(dy);
        return handled;
    };
    view->onFrameStep = [&](int d) { log << QString("step %1").arg(d); };
    view->keyDebugLog = [&](const QString &line) { log << line; };

    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    // Shift widens the nudge to 10, but the frame step after it stays 1.
    EXPECT_EQ(log.join("; ").toStdString(), "timeline.keyDown arrow code=124; nudge 10 0; "
                                            "timeline.keyDown → frameStep; step 1");
    log.clear();
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(log.join("; ").toStdString(), "timeline.keyDown arrow code=126; nudge 0 -1");
    EXPECT_EQ(parent.passedOn, QStringList{QString::number(Qt::Key_Up)});

    log.clear();
    handled = true;
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(log.join("; ").toStdString(),
              "timeline.keyDown arrow code=123; nudge -1 0; timeline.keyDown → nudge handled");

    log.clear();
    parent.passedOn.clear();
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(parent.passedOn.size(), 2);
}

} // namespace
} // namespace pictavo::test
