/*
 * Checks the progress bar's width, colour and animations in its different states. apply() is
 * called with a state and an optional percentage: with one, the bar grows to that share of its
 * width, and without one, a segment slides over a track. The tests fetch the running animation,
 * pause it and set its time, so results do not depend on real time. A last test grabs the bar
 * inside a parent widget and compares pixels.
 */
#include "terminal/view/widgets/TerminalProgressBarView.h"
#include "LookGrab.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace pictavo::term;
using BarState = TerminalProgressBarView::State;

namespace {

// A 200 × 2 bar; animations are paused and stepped by hand (the test clock).
class ProgressBarTest : public ::testing::Test {
protected:
    ProgressBarTest() { bar.resize(200, 2); }

    // Pausing comes first, or the event loop could move the animation on after its time is set.
    // The pointer must not be null, so callers check it or know that an animation is running.
    static void at(QVariantAnimation *animation, int ms) {
        animation->pause();
        animation->setCurrentTime(ms);
    }

    TerminalProgressBarView bar;
};

TEST_F(ProgressBarTest, DeterminateBarGrowsOverAFifthOfASecond) {
    bar.apply(BarState::set, 40);
    ASSERT_TRUE(bar.growAnimation());
    at(bar.growAnimation(), 200);
    // 40 % of 200 is 80.
    EXPECT_DOUBLE_EQ(bar.barRect().width(), 80);

    bar.apply(BarState::set, 60);
    ASSERT_TRUE(bar.growAnimation());
    EXPECT_EQ(bar.growAnimation()->duration(), 200);
    // Time 0 must still show 80: growth starts from the width on screen, not from zero. The way to
    // 60 % then runs from 80 to 120 and passes 100 at half time.
    at(bar.growAnimation(), 0);
    EXPECT_DOUBLE_EQ(bar.barRect().width(), 80);
    at(bar.growAnimation(), 100);
    EXPECT_NEAR(bar.barRect().width(), 100, 0.01); // ease in and out: halfway at half time
    at(bar.growAnimation(), 200);
    EXPECT_DOUBLE_EQ(bar.barRect().width(), 120);
    EXPECT_FALSE(bar.trackVisible());

    // A new layout sets the width at once.
    bar.resize(400, 2);
    EXPECT_FALSE(bar.growAnimation());
    // 60 % of the new width of 400 is 240, reached with no animation left to step.
    EXPECT_DOUBLE_EQ(bar.barRect().width(), 240);
}

TEST_F(ProgressBarTest, StatesAndColours) {
    struct Case {
        BarState state;
        std::uint8_t progress;
        double width;
        QColor color;
    };
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    const Case cases[] = {
        {BarState::set, 0, 0, accent},
        {BarState::set, 100, 200, accent},
        {BarState::error, 50, 100, QColor(255, 59, 48)},
        {BarState::pause, 50, 100, QColor(255, 149, 0)},
        {BarState::indeterminate, 30, 60, accent}, // a percentage makes it determinate
    };
    // One bar goes through all the cases, so each starts from the width the case before left. A
    // running growth is stepped to its end before the width is read.
    for (const auto &c : cases) {
        bar.apply(c.state, c.progress);
        if (bar.growAnimation())
            at(bar.growAnimation(), 200);
        EXPECT_FALSE(bar.isHidden()) << int(c.state);
        EXPECT_DOUBLE_EQ(bar.barRect().width(), c.width) << int(c.state);
        EXPECT_EQ(bar.barColor(), c.color) << int(c.state);
        EXPECT_FALSE(bar.trackVisible());
        EXPECT_FALSE(bar.slideAnimation());
    }
}

TEST_F(ProgressBarTest, IndeterminateSlidesAQuarterSegmentOverATrack) {
    bar.apply(BarState::indeterminate, std::nullopt);
    EXPECT_TRUE(bar.trackVisible());
    EXPECT_NEAR(bar.trackColor().alphaF(), 0.3, 0.01);
    // A quarter of 200 is 50, so the left edge travels from 0 to 150 and back.
    EXPECT_DOUBLE_EQ(bar.barRect().width(), 50);
    ASSERT_TRUE(bar.slideAnimation());
    EXPECT_EQ(bar.slideAnimation()->loopCount(), -1);
    EXPECT_EQ(bar.slideAnimation()->duration(), 2400); // 1.2 s each way
    at(bar.slideAnimation(), 0);
    EXPECT_DOUBLE_EQ(bar.barRect().left(), 0);
    at(bar.slideAnimation(), 1200);
    EXPECT_DOUBLE_EQ(bar.barRect().right(), 200);
    // One millisecond short of the end, because in an endless loop 2400 would wrap to time 0 of
    // the next round and say nothing about the way back.
    at(bar.slideAnimation(), 2400 - 1);
    EXPECT_NEAR(bar.barRect().left(), 0, 0.01);

    // Error and pause without a percentage slide too.
    bar.apply(BarState::error, std::nullopt);
    EXPECT_TRUE(bar.slideAnimation());

    // Removing hides the bar and stops the slide; the colours stay.
    bar.apply(BarState::remove, std::nullopt);
    EXPECT_TRUE(bar.isHidden());
    EXPECT_FALSE(bar.slideAnimation());
    EXPECT_EQ(bar.barColor(), QColor(255, 59, 48));
}

TEST_F(ProgressBarTest, ZeroWidthNeverSlides) {
    // With no width the segment has no way to travel, so no animation may start although the state
    // asks for one.
    bar.resize(0, 2);
    bar.apply(BarState::indeterminate, std::nullopt);
    EXPECT_FALSE(bar.slideAnimation());
}

TEST_F(ProgressBarTest, DrawnAlongTheTopOfATerminal) {
    QWidget terminal;
    terminal.resize(400, 60);
    terminal.setStyleSheet(QStringLiteral("background: #1e1e1e"));
    auto *top = new TerminalProgressBarView(&terminal);
    top->setGeometry(0, 0, 400, 2);
    top->apply(BarState::error, 50);
    // The growth is finished by hand before the grab, so the bar is drawn at its full 200 of 400
    // pixels.
    at(top->growAnimation(), 200);
    terminal.show();
    const QImage image = terminal.grab().toImage();
    ::pictavo::test::saveLookGrab(image, QStringLiteral("TerminalProgressBarView"),
                                  QStringLiteral("terminal-progress-bar"));
    // x = 100 lies inside the filled half and x = 300 beyond it; y = 3 is below the bar, which is
    // 2 pixels high.
    EXPECT_EQ(image.pixelColor(100, 1), QColor(255, 59, 48));
    EXPECT_NE(image.pixelColor(300, 1), QColor(255, 59, 48));
    EXPECT_NE(image.pixelColor(100, 3), QColor(255, 59, 48));
}

} // namespace
