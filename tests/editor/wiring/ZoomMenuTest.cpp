/*
 * Exercises the rows and callback of the zoom menu, the turning of wheel and pinch events into
 * zoom factors, and the timed fading of scrollers. The menu tests first read the plain rows from
 * items, then build a real menu from them and trigger its actions. The magnify test sends Qt
 * events to a widget and compares the recorded callbacks. The fade tests share a fixture whose
 * scroll area is laid out before it is watched; a fake clock drives the wait, while the fade
 * itself needs real time.
 */
#include "../window/SessionTestSupport.h"

#include "editor/wiring/LiveMagnify.h"
#include "editor/wiring/ScrollerFade.h"
#include "editor/wiring/ZoomMenu.h"
#include "foundation/Localization.h"
#include "kit/hosting/BlendScroller.h"
#include "kit/hosting/OverlayScrollers.h"

#include <QMenu>
#include <QNativeGestureEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pictavo::test {
namespace {

using ZoomMenu::Kind;

// The checked level of a menu, 0 for none; fails on two checked rows.
int checkedPercent(const std::vector<ZoomMenu::Item> &rows) {
    // Zero doubles as "no row seen yet", so a second checked row trips the expectation in the
    // loop. That expectation does not stop the test, and the last checked row's percent is
    // returned.
    int checked = 0;
    for (const auto &row : rows)
        if (row.checked) {
            EXPECT_EQ(checked, 0) << "two checked rows";
            checked = row.percent;
        }
    return checked;
}

// Command titles go through LE on the expected side too, so the test follows whichever language is
// active; the percent titles are the same in all of them.
TEST(ZoomMenu, RowsInOrderWithTheWindowsKeys) {
    const auto rows = ZoomMenu::items(false, 1);
    const struct {
        Kind kind;
        QString title;
        QString keys;
    } expected[] = {
        {Kind::zoomIn, LE(QStringLiteral("ズームイン")), "Ctrl+="},
        {Kind::zoomOut, LE(QStringLiteral("ズームアウト")), "Ctrl+-"},
        {Kind::separator, {}, {}},
        {Kind::fit, LE(QStringLiteral("キャンバスにフィット")), "Ctrl+9"},
        {Kind::separator, {}, {}},
        {Kind::percent, "50%", {}},
        {Kind::percent, "100%", "Ctrl+0"},
        {Kind::percent, "200%", {}},
        {Kind::percent, "400%", {}},
        {Kind::percent, "1000%", {}},
    };
    // Fatal on purpose: the loop indexes expected by row number and would read past its end if
    // there were more rows.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(rows[i].title, expected[i].title);
        // PortableText keeps the key names the same on each platform. A row without a shortcut
        // gives an empty string, which matches the {} entries.
        EXPECT_EQ(rows[i].keys.toString(QKeySequence::PortableText), expected[i].keys);
        // Ties the number a row carries to the title it shows, since the table above lists only
        // the title.
        if (rows[i].kind == Kind::percent) {
            EXPECT_EQ(rows[i].title, QString::number(rows[i].percent) + '%');
        }
    }
}

TEST(ZoomMenu, ChecksTheShownLevelOnlyOutsideFitMode) {
    const struct {
        bool fit;
        double magnification;
        int checked; // 0: none
    } cases[] = {
        {false, 1.0, 100},  {true, 1.0, 0},      {false, 1.234, 0},
        {false, 0.496, 50}, {false, 0.494, 0},   {false, 2.0, 200},
        {false, 10, 1000},  {true, 10, 0},       {false, 4.004, 400},
        {false, 0.05, 0},   {false, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkedPercent(ZoomMenu::items(c.fit, c.magnification)), c.checked)
            << c.fit << " " << c.magnification;
}

TEST(ZoomMenu, BuiltMenuCarriesTheRowsAndReportsTheChoice) {
    QWidget button;
    button.resize(78, 24);
    std::vector<int> chosen;
    QMenu *menu = ZoomMenu::build(ZoomMenu::items(false, 2), &button,
                                  [&](const ZoomMenu::Item &row) { chosen.push_back(row.percent); });
    const QList<QAction *> actions = menu->actions();
    // Separators count as actions, so the indexes below equal the row positions: 5 is 50%, 6 is
    // 100%, 7 is 200% and 9 is 1000%.
    ASSERT_EQ(actions.size(), 10);
    // The menu must be at least as wide as the button it is built for, here 78.
    EXPECT_GE(menu->minimumWidth(), 78);
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_TRUE(actions[7]->isChecked());
    EXPECT_FALSE(actions[6]->isChecked());
    EXPECT_FALSE(actions[0]->isCheckable());
    actions[9]->trigger();
    actions[5]->trigger();
    EXPECT_EQ(chosen, (std::vector<int>{1000, 50}));
    // Deleted while chosen still exists, because the menu's callback holds a reference to it.
    delete menu;
}

// A wheel turn scales by 1.25 to the power of dy / 120, so turns multiply: 240 gives 1.25 * 1.25 =
// 1.5625, and -120 undoes 120. Sideways turns change nothing. A pinch scales by 1 + value; values
// of -1 or less would give zero or a negative scale, so they yield 1, as do infinity and NaN.
TEST(LiveMagnify, FactorsOfWheelTurnsAndPinchUpdates) {
    const struct {
        QPoint delta;
        double factor;
    } wheels[] = {
        {{0, 120}, 1.25}, {{0, -120}, 0.8}, {{0, 240}, 1.5625}, {{0, 60}, std::sqrt(1.25)},
        {{120, 0}, 1},    {{0, 0}, 1},
    };
    for (const auto &w : wheels)
        EXPECT_DOUBLE_EQ(LiveMagnify::wheelFactor(w.delta), w.factor) << w.delta.y();
    const struct {
        double value;
        double factor;
    } pinches[] = {
        {0.1, 1.1}, {-0.2, 0.8}, {0, 1}, {-1, 1}, {-3, 1},
        {std::numeric_limits<double>::infinity(), 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto &p : pinches)
        EXPECT_DOUBLE_EQ(LiveMagnify::pinchFactor(p.value), p.factor) << p.value;
}

// The events a viewport sees become started, magnify and ended, in that order; plain wheel
// turns scroll as before.
TEST(LiveMagnify, EventsBecomeOneMagnificationEach) {
    QWidget viewport;
    viewport.resize(300, 200);
    // One list for all three callbacks, so their order is checked as well as their number.
    std::vector<std::string> calls;
    new LiveMagnify(&viewport,
                    {[&] { calls.push_back("started"); },
                     [&](double f, QPointF) { calls.push_back("magnify " + std::to_string(f)); },
                     [&] { calls.push_back("ended"); }});
    const QPointF at(40, 30);
    const QPointF global = viewport.mapToGlobal(at);
    const auto wheel = [&](Qt::KeyboardModifiers mods, int dy) {
        QWheelEvent e(at, global, {}, {0, dy}, Qt::NoButton, mods, Qt::NoScrollPhase, false);
        // True only if the event was both handled and left accepted.
        return QCoreApplication::sendEvent(&viewport, &e) && e.isAccepted();
    };
    wheel(Qt::NoModifier, 120);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(wheel(Qt::ControlModifier, 120));
    // A wheel turn has no begin or end of its own, so a single event must produce the whole
    // sequence.
    EXPECT_EQ(calls, (std::vector<std::string>{"started", "magnify 1.250000", "ended"}));

    calls.clear();
    const auto gesture = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at, global,
                              value, {}, 0);
        QCoreApplication::sendEvent(&viewport, &e);
    };
    // The begin event alone cannot report "started", since a swipe sends it too; the first zoom
    // update has to. Each update's factor stands by itself: 1 + 0.5, then 1 - 0.5.
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, 0.5);
    gesture(Qt::ZoomNativeGesture, -0.5);
    gesture(Qt::EndNativeGesture, 0);
    // A swipe's begin and end are no pinch.
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::EndNativeGesture, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"started", "magnify 1.500000", "magnify 0.500000",
                                               "ended"}));
}

// Members are destroyed in reverse order, so the fade goes before the area it watches, and the
// clock outlives both.
class ScrollerFadeTest : public ::testing::Test {
protected:
    ScrollerFadeTest() {
        area.resize(200, 200);
        auto *content = new QWidget;
        // Far taller than the 200-high area, so the vertical bar has a range to move in.
        content->setMinimumSize(180, 2000);
        area.setWidget(content);
        new OverlayScrollers(&area);
        area.show();
        // Lets the layout run first; without a range the bar would clamp each scrollBy to its old
        // value and no scroll would happen.
        QCoreApplication::processEvents();
        fade.watch(&area);
        scroller = ScrollerFade::verticalScroller(&area);
    }
    void scrollBy(int dy) {
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->value() + dy);
    }

    FakeEditorClock clock;
    QScrollArea area;
    ScrollerFade fade;
    QScrollBar *scroller = nullptr;
};

// A scroller shows while scrolling goes on and fades 0.5 s after the last scroll, over 0.25 s.
TEST_F(ScrollerFadeTest, ShowsWhileScrollingAndFadesHalfASecondAfter) {
    ASSERT_NE(scroller, nullptr);
    EXPECT_NE(dynamic_cast<BlendScroller *>(scroller), nullptr);
    EXPECT_EQ(ScrollerFade::opacity(scroller), 0);
    scrollBy(40);
    EXPECT_EQ(ScrollerFade::opacity(scroller), 1);
    clock.advance(0.4);
    // Restarts the half-second wait at 0.4 s, so the fade is due at 0.9 s instead of 0.5 s.
    scrollBy(40);
    clock.advance(0.4); // 0.8 s after the first scroll, 0.4 s after the last
    EXPECT_EQ(ScrollerFade::opacity(scroller), 1);
    EXPECT_EQ(fade.fadeOf(scroller), nullptr);
    clock.advance(0.1);
    QPropertyAnimation *running = fade.fadeOf(scroller);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->duration(), 250);
    EXPECT_EQ(running->endValue().toDouble(), 0);
    EXPECT_EQ(running->state(), QAbstractAnimation::Running);
    // Scrolling during the fade shows the scroller again at once and stops the fade.
    scrollBy(-10);
    EXPECT_EQ(ScrollerFade::opacity(scroller), 1);
    // Longer than the 250 ms fade, so one that was still running would have reached 0 by now. The
    // fake clock stands still meanwhile, so no new fade can come due.
    QTest::qWait(300);
    EXPECT_EQ(ScrollerFade::opacity(scroller), 1);
    clock.advance(0.5);
    // The fade runs in real time; 400 ms leaves a margin over its 250.
    QTest::qWait(400);
    EXPECT_EQ(ScrollerFade::opacity(scroller), 0);
}

// An area with overlay scrollers yields the floating one, a plain area its own bar, and an area
// whose bar is switched off yields null, as does a null area.
TEST(ScrollerFade, TheScrollerOfAView) {
    QScrollArea floating, off, plain;
    new OverlayScrollers(&floating);
    off.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EXPECT_NE(dynamic_cast<BlendScroller *>(ScrollerFade::verticalScroller(&floating)), nullptr);
    EXPECT_EQ(ScrollerFade::verticalScroller(&floating)->orientation(), Qt::Vertical);
    EXPECT_EQ(ScrollerFade::verticalScroller(&off), nullptr);
    EXPECT_EQ(ScrollerFade::verticalScroller(&plain), plain.verticalScrollBar());
    EXPECT_EQ(ScrollerFade::verticalScroller(nullptr), nullptr);
    // A view without a scroller is left alone.
    ScrollerFade fade;
    fade.bump(&off);
    EXPECT_EQ(off.verticalScrollBar()->graphicsEffect(), nullptr);
}

} // namespace
} // namespace pictavo::test
