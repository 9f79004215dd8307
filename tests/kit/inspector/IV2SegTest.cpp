// The painted segmented control: keyboard focus walk, momentary actions and the click record.
#include "kit/inspector/IV2Seg.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// A 180 by 28 control with one segment per flag, each labelled with its index. The action handler
// captures `this`, so a Seg has to stay where it was built.
struct Seg {
    IV2Seg seg;
    std::vector<int> actions; // selectedSegment as read during each action
    Seg(IV2Seg::Tracking mode, std::vector<bool> enabled) {
        seg.resize(180, 28);
        seg.setSegmentCount(int(enabled.size()));
        for (int i = 0; i < int(enabled.size()); ++i) {
            seg.setLabel(QString::number(i), i);
            seg.setEnabled(enabled[std::size_t(i)], i);
        }
        seg.setTrackingMode(mode);
        seg.onAction = [this] { actions.push_back(seg.selectedSegment()); };
        seg.show();
    }
};

} // namespace

TEST(IV2Seg, ArrowsWalkEnabledSegments) {
    Seg s(IV2Seg::Tracking::selectOne, {true, false, true});
    s.seg.setSelectedSegment(0);
    s.seg.setFocus();
    // A widget gets keyboard focus only in the active window, and activation may arrive later,
    // hence the wait.
    QApplication::setActiveWindow(&s.seg);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.seg.hasFocus(); }));
    EXPECT_EQ(s.seg.keyboardIndex(), 0);
    struct Step {
        Qt::Key key;
        int focus;
    };
    // Segment 1 is disabled, so Right jumps from 0 to 2. The next Right finds nothing enabled
    // further on and stays, and Left jumps back to 0.
    const Step steps[] = {{Qt::Key_Right, 2}, {Qt::Key_Right, 2}, {Qt::Key_Left, 0}};
    for (const Step &st : steps) {
        QTest::keyClick(&s.seg, st.key);
        EXPECT_EQ(s.seg.keyboardIndex(), st.focus);
    }
    // The second Right moves nothing but still acts, which is why 2 appears twice.
    EXPECT_EQ(s.actions, (std::vector<int>{2, 2, 0})) << "select-one: arrows select and act";
    QTest::keyClick(&s.seg, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(s.seg.keyboardIndex(), 0) << "chords go elsewhere";
}

// Two Rights carry the focus from 0 to 2 while the selection stays at 0. Only during the action
// does selectedSegment() give 2, so a handler must read it there and not later.
TEST(IV2Seg, MomentaryReturnActsOnce) {
    Seg s(IV2Seg::Tracking::momentary, {true, true, true});
    s.seg.setSelectedSegment(0);
    QTest::keyClick(&s.seg, Qt::Key_Right);
    QTest::keyClick(&s.seg, Qt::Key_Right);
    EXPECT_TRUE(s.actions.empty()) << "momentary: arrows only move the focus";
    QTest::keyClick(&s.seg, Qt::Key_Return);
    EXPECT_EQ(s.actions, (std::vector<int>{2})) << "reads the focused segment during the action";
    EXPECT_EQ(s.seg.selectedSegment(), 0) << "and the previous selection afterwards";
}

TEST(IV2Seg, NoEnabledSegmentSwallowsKeys) {
    Seg s(IV2Seg::Tracking::selectOne, {false, false});
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    press.ignore();
    QApplication::sendEvent(&s.seg, &press);
    EXPECT_TRUE(s.actions.empty());
}

TEST(IV2Seg, ClickRecord) {
    // The record stops where the click does: "disabled" alone for a disabled control, the point
    // and the control's shape for a miss, and the hit and action name only when a segment takes
    // the click. With three segments in 180, x = 60 is the border between the first two.
    struct Case {
        const char *what;
        std::vector<bool> enabled;
        bool controlEnabled;
        QPoint click;
        QString last;
        std::vector<int> actions;
    };
    const Case cases[] = {
        {"a hit",
         {true, true, true},
         true,
         {12, 8},
         "p=12,8 bounds=180x28 segs=3 mode=0 hit=0 action=pick",
         {0}},
        {"a disabled segment",
         {true, false, true},
         true,
         {90, 8},
         "p=90,8 bounds=180x28 segs=3 mode=0",
         {}},
        {"the gap between segments",
         {true, true, true},
         true,
         {60, 8},
         "p=60,8 bounds=180x28 segs=3 mode=0",
         {}},
        {"a disabled control", {true, true, true}, false, {12, 8}, "disabled", {}},
    };
    // debugLast() is static and shared by the controls, so it is read right after its own click.
    for (const Case &c : cases) {
        Seg s(IV2Seg::Tracking::selectOne, c.enabled);
        s.seg.actionName = QStringLiteral("pick");
        // The one-argument setEnabled switches the whole control; the two-argument one in Seg
        // switches a single segment.
        s.seg.setEnabled(c.controlEnabled);
        QTest::mouseClick(&s.seg, Qt::LeftButton, {}, c.click);
        EXPECT_EQ(IV2Seg::debugLast(), c.last) << c.what;
        EXPECT_EQ(s.actions, c.actions) << c.what;
    }
}
