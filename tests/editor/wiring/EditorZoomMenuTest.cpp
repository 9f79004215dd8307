/*
 * Checks the zoom menu, pinch and Ctrl+wheel zooming, and the fading scrollers of the inspector
 * and sidebar against a live editor. The first fixture opens an editor and works the menu through
 * its actions, finding it among the application's top-level widgets; the second builds on it and
 * clicks with a real pointer through xdotool. Most checks compare the editor's magnification, its
 * fit flag and the zoom button's label, which have to agree after a change. Levels carry over from
 * one step to the next inside a test, so the order of the calls matters.
 */
#include "../window/EditorWindowFixture.h"
#include "../window/SessionTestSupport.h"
#include "LookGrab.h"

#include "editor/inspector/AnnotationInspector.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/wiring/ScrollerFade.h"
#include "editor/wiring/ZoomSteps.h"
#include "kit/hosting/BlendScroller.h"
#include "kit/hosting/CanvasScrollView.h"
#include "kit/pills/PulldownPill.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace pictavo::test {
namespace {

class EditorZoomMenu : public EditorWindowTest {
protected:
    AnnotationEditor &open(int w = 900, int h = 600) {
        AnnotationEditor::present(shot(writeShot("zoom-menu.png", w, h)));
        AnnotationEditor *e = AnnotationEditor::debugCurrent();
        EXPECT_NE(e, nullptr);
        settle();
        return *e;
    }
    // Climbs two parents from the canvas, past the widget that holds it, to the scroll view. The
    // cast gives null if that nesting ever changes.
    static CanvasScrollView *scrollOf(AnnotationEditor &e) {
        return dynamic_cast<CanvasScrollView *>(e.canvas()->parentWidget()->parentWidget());
    }
    // An open popup menu is a top-level window of its own, not a child found under the editor. The
    // visibility test passes over a closed menu that still exists.
    static QMenu *shownMenu() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(w);
                m && m->objectName() == QStringLiteral("zoomMenu") && m->isVisible())
                return m;
        return nullptr;
    }
    // Opens the menu as the pill does and gives the text of its checked row ("" for none).
    static QString checkedRow(AnnotationEditor &e) {
        e.showZoomMenu();
        QMenu *menu = shownMenu();
        EXPECT_NE(menu, nullptr);
        // Stays empty when no row is checked. If several were, the last one in menu order would be
        // returned.
        QString checked;
        if (!menu)
            return checked;
        for (QAction *a : menu->actions())
            if (a->isChecked())
                checked = a->text();
        // Closed and settled here so that the next shownMenu() call can't pick up this menu again.
        menu->close();
        settle();
        return checked;
    }
    // Opens the menu and chooses the row with that text.
    static void choose(AnnotationEditor &e, const QString &text) {
        e.showZoomMenu();
        QMenu *menu = shownMenu();
        ASSERT_NE(menu, nullptr);
        QAction *row = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == text)
                row = a;
        ASSERT_NE(row, nullptr) << text.toStdString();
        // Triggering the action runs it without a mouse click and doesn't close the popup, hence
        // the explicit close() after it.
        row->trigger();
        menu->close();
        settle();
    }
};

TEST_F(EditorZoomMenu, TheMenuChecksTheShownLevelAndItsRowsZoom) {
    AnnotationEditor &e = open();
    ASSERT_TRUE(e.zoomButton()->isEnabled());
    ASSERT_TRUE(e.isFitMode());
    EXPECT_EQ(checkedRow(e), QString());
    e.performZoom(ZoomSteps::Action::actual);
    EXPECT_EQ(checkedRow(e), QStringLiteral("100%"));
    // Fit mode checks nothing, even when the fit comes out at exactly 100 %.
    e.performZoom(ZoomSteps::Action::fit);
    // Sets the magnification to 1 while fit mode stays on, the one case where a level row matches
    // the number and must still be unchecked.
    e.debugZoom(1);
    EXPECT_TRUE(e.isFitMode());
    EXPECT_EQ(checkedRow(e), QString());
    e.performZoom(ZoomSteps::Action::actual);
    // Outside fit mode now, but 1.234 equals none of the menu's levels, so no row is checked.
    e.debugZoom(1.234);
    EXPECT_EQ(checkedRow(e), QString());

    // The rows run in order, each from the level the last one left. Zooming in at 10 stays at 10,
    // the upper limit; zooming out from 0.5 lands on 0.4, the next step down.
    const struct {
        QString row;
        double magnification;
        bool fit;
    } steps[] = {
        {QStringLiteral("1000%"), 10, false}, {LE(QStringLiteral("ズームイン")), 10, false},
        {QStringLiteral("50%"), 0.5, false},  {LE(QStringLiteral("ズームアウト")), 0.4, false},
        {QStringLiteral("200%"), 2, false},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.row.toStdString());
        choose(e, s.row);
        EXPECT_DOUBLE_EQ(e.magnification(), s.magnification);
        EXPECT_EQ(e.isFitMode(), s.fit);
        EXPECT_EQ(e.zoomButton()->accessibleName(), ZoomSteps::label(s.magnification));
        EXPECT_DOUBLE_EQ(e.canvas()->sizer().magnification(), s.magnification);
    }
    // A level gives the keys back to the canvas.
    EXPECT_EQ(e.window()->focusWidget(), e.canvas());
    // Starts from the 200% of the last row. Twenty steps run past the bottom of the scale, so the
    // extra ones also show that zooming out at the minimum changes nothing.
    for (int i = 0; i < 20; ++i)
        choose(e, LE(QStringLiteral("ズームアウト")));
    EXPECT_DOUBLE_EQ(e.magnification(), ZoomSteps::minZoom);
    choose(e, LE(QStringLiteral("キャンバスにフィット")));
    EXPECT_TRUE(e.isFitMode());
    // Works out the expected fit again from the viewport and the document's canvas size. The
    // result may be empty, so it is asserted before it is dereferenced.
    const auto fitted = ZoomSteps::fit(QSizeF(scrollOf(e)->viewport()->size()),
                                       e.canvas()->document().layout().canvas);
    ASSERT_TRUE(fitted);
    EXPECT_NEAR(e.magnification(), *fitted, 1e-9);
}

// A pinch or a Ctrl+wheel turn over the canvas magnifies it and leaves fit mode; the label and
// the canvas follow at its end, and the next menu checks the level it reached.
TEST_F(EditorZoomMenu, PinchAndCtrlWheelMagnifyAndLeaveFitMode) {
    AnnotationEditor &e = open();
    CanvasScrollView *scroll = scrollOf(e);
    ASSERT_NE(scroll, nullptr);
    QWidget *viewport = scroll->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    const QPointF global = viewport->mapToGlobal(at);

    e.performZoom(ZoomSteps::Action::actual);
    e.performZoom(ZoomSteps::Action::fit);
    ASSERT_TRUE(e.isFitMode());
    double before = e.magnification();
    // An angle delta of 120 is one notch of an ordinary wheel, and with Ctrl held one notch
    // multiplies the level by 1.25.
    QWheelEvent wheel(at, global, {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    EXPECT_FALSE(e.isFitMode());
    EXPECT_NEAR(e.magnification(), before * 1.25, 1e-9);
    EXPECT_EQ(e.zoomButton()->accessibleName(), ZoomSteps::label(e.magnification()));

    e.performZoom(ZoomSteps::Action::fit);
    before = e.magnification();
    // The value of a zoom event is a relative change: the level is multiplied by 1 + value. The
    // event goes straight to the viewport, at its centre.
    const auto gesture = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent g(type, QPointingDevice::primaryPointingDevice(), 2, at, at, global,
                              value, {}, 0);
        QCoreApplication::sendEvent(viewport, &g);
    };
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, 0.5);
    EXPECT_FALSE(e.isFitMode());
    gesture(Qt::ZoomNativeGesture, 1.0);
    gesture(Qt::EndNativeGesture, 0);
    // The two changes multiply: 1.5 × 2 = 3 times the fitted level, held at 10 if that would be
    // more. A fit of 0.5, for example, ends at 1.5.
    EXPECT_NEAR(e.magnification(), std::min(before * 3, 10.0), 1e-9);
    EXPECT_EQ(e.zoomButton()->accessibleName(), ZoomSteps::label(e.magnification()));
    EXPECT_DOUBLE_EQ(e.canvas()->sizer().magnification(), e.magnification());

    // Pinched to a level, the menu checks it.
    e.performZoom(ZoomSteps::Action::actual);
    // From 1, a change of 1.0 doubles the level to 2. No begin event is sent this time, and the
    // zoom works without it.
    gesture(Qt::ZoomNativeGesture, 1.0);
    gesture(Qt::EndNativeGesture, 0);
    EXPECT_EQ(checkedRow(e), QStringLiteral("200%"));
    // Pinching out stops at the steps' limits.
    for (int i = 0; i < 12; ++i)
        gesture(Qt::ZoomNativeGesture, -0.5);
    // Twelve halvings from 2 would come to about 0.0005 without a lower limit.
    gesture(Qt::EndNativeGesture, 0);
    EXPECT_DOUBLE_EQ(e.magnification(), ZoomSteps::minZoom);
}

// The inspector's and the sidebar's scrollers float over their rows, hidden until they
// scroll, and fade on the editors' clock.
TEST_F(EditorZoomMenu, InspectorAndSidebarScrollersFloatAndFade) {
    // Put in place before the editor opens and kept for the whole test, so the fade delay below is
    // moved on by advance() instead of real waiting.
    FakeEditorClock clock;
    AnnotationEditor &e = open();
    auto *inspector = e.window()->findChild<QScrollArea *>(QStringLiteral("inspectorScroll"));
    ASSERT_NE(inspector, nullptr);
    for (QScrollArea *area : {inspector, e.historySidebar().scroll()}) {
        SCOPED_TRACE(area == inspector ? "inspector" : "sidebar");
        QScrollBar *scroller = ScrollerFade::verticalScroller(area);
        ASSERT_NE(dynamic_cast<BlendScroller *>(scroller), nullptr);
        // The area's own scroll bar stays off, so the separate scroller from ScrollerFade is the
        // one that shows, and it takes no room from the rows.
        EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(ScrollerFade::opacity(scroller), 0);
        e.scrollerFade()->bump(area);
        EXPECT_EQ(ScrollerFade::opacity(scroller), 1);
        // The two advances straddle half a second: at 0.49 s no fade exists yet, at 0.51 s it has
        // begun. Its own length is 250 ms.
        clock.advance(0.49);
        EXPECT_EQ(e.scrollerFade()->fadeOf(scroller), nullptr);
        clock.advance(0.02);
        ASSERT_NE(e.scrollerFade()->fadeOf(scroller), nullptr);
        EXPECT_EQ(e.scrollerFade()->fadeOf(scroller)->duration(), 250);
    }
}

// Rows added at the end of the inspector: it glides to its new bottom at the next turn, and
// its scroller shows while it moves.
TEST_F(EditorZoomMenu, TheInspectorGlidesToItsBottomAfterRowsAreAdded) {
    AnnotationEditor &e = open();
    // A low window makes the inspector overflow. Without a scroll range the start and the bottom
    // would be the same value and the glide would prove nothing.
    e.window()->resize(900, 520);
    settle(100);
    auto *inspector = e.window()->findChild<QScrollArea *>(QStringLiteral("inspectorScroll"));
    ASSERT_NE(inspector, nullptr);
    QScrollBar *bar = inspector->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the inspector should be taller than the window";
    bar->setValue(0);
    e.scrollerFade()->bump(inspector);
    // This test runs on real time. 900 ms covers the half-second hold and the 250 ms fade, so the
    // scroller is hidden before the glide starts.
    QTest::qWait(900);
    QScrollBar *scroller = ScrollerFade::verticalScroller(inspector);
    EXPECT_EQ(ScrollerFade::opacity(scroller), 0);
    ASSERT_TRUE(e.inspector()->hooks().scrollInspectorToBottom);
    e.inspector()->hooks().scrollInspectorToBottom();
    // Still at the top straight after the call, because the glide waits for the event loop. A jump
    // made inside the call would fail here.
    EXPECT_EQ(bar->value(), 0);
    QTest::qWait(400);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The 400 ms waited is shorter than the half-second hold, so the scroller shown by the glide
    // hasn't begun to fade.
    EXPECT_EQ(ScrollerFade::opacity(scroller), 1);
}

class ZoomMenuX : public EditorZoomMenu {
protected:
    static QString galleryDir() {
        return test::lookGrabFolderOrScratch(QStringLiteral("EditorZoomMenu"));
    }
    // Takes a screen position. With --sync xdotool waits until the pointer has arrived before it
    // clicks, so the press can't land at the old place.
    static void clickAt(QPoint global) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(global.x()),
                                            QString::number(global.y()), "click", "1"});
        ASSERT_TRUE(p.waitForFinished(5000));
        QTest::qWait(250);
    }
    // Polls up to 40 times at 50 ms, about two seconds in all, and gives null if no menu has
    // appeared by then.
    static QMenu *waitForMenu() {
        QMenu *menu = nullptr;
        for (int i = 0; i < 40 && !menu; ++i) {
            QTest::qWait(50);
            menu = shownMenu();
        }
        return menu;
    }
    // Row geometry is relative to the menu, so it is mapped to the screen for clickAt(). An
    // unknown text records a failure and returns the point (0, 0), and the caller goes on with
    // that.
    static QPoint rowCentre(QMenu *menu, const QString &text) {
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return menu->mapToGlobal(menu->actionGeometry(a).center());
        ADD_FAILURE() << "no row " << text.toStdString();
        return {};
    }
};

// On the real X server: a click on the zoom pill opens the menu over it, a click on a level
// zooms there, and the fit row fits again.
TEST_F(ZoomMenuX, ThePillsMenuIsClickedOnTheRealServer) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    AnnotationEditor &e = open(900, 560);
    e.window()->resize(1200, 760);
    e.window()->move(40, 40);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e.window()));
    e.window()->activateWindow();
    QTest::qWait(400);
    PulldownPill *pill = e.zoomButton();
    const QPoint pillCentre = pill->mapToGlobal(pill->rect().center());

    clickAt(pillCentre);
    QMenu *menu = waitForMenu();
    ASSERT_NE(menu, nullptr);
    // The menu lies over the pill, its last row at the pill's bottom-left corner.
    EXPECT_GE(menu->width(), pill->width());
    const QPoint lastRow =
        menu->mapToGlobal(menu->actionGeometry(menu->actions().back()).topLeft());
    const QPoint pillCorner = pill->mapToGlobal(QPoint(0, pill->height()));
    EXPECT_NEAR(lastRow.y(), pillCorner.y(), 2);
    EXPECT_NEAR(menu->mapToGlobal(QPoint(0, 0)).x(), pillCorner.x(), 2);
    const QString dir = galleryDir();
    // The screen grab shows the menu in place over the window, while menu->grab() below renders
    // the menu alone.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        EXPECT_TRUE(screen->grabWindow(0).save(dir + "/zoom-menu-open.png"));
    }
    EXPECT_TRUE(menu->grab().save(dir + "/zoom-menu.png"));

    clickAt(rowCentre(menu, QStringLiteral("200%")));
    EXPECT_DOUBLE_EQ(e.magnification(), 2);
    EXPECT_FALSE(e.isFitMode());
    EXPECT_EQ(pill->pillTitle(), QStringLiteral("200%"));
    // Nothing in the test closes the menu here, unlike in choose(), so the click itself must have
    // done it.
    EXPECT_EQ(shownMenu(), nullptr);
    EXPECT_TRUE(e.window()->grab().save(dir + "/zoom-menu-200.png"));

    clickAt(pillCentre);
    // Looked up afresh, since the earlier pointer belongs to the menu that the last click closed.
    menu = waitForMenu();
    ASSERT_NE(menu, nullptr);
    clickAt(rowCentre(menu, LE(QStringLiteral("キャンバスにフィット"))));
    EXPECT_TRUE(e.isFitMode());
    EXPECT_TRUE(e.window()->grab().save(dir + "/zoom-menu-fit.png"));
}

} // namespace
} // namespace pictavo::test
