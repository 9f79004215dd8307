/*
 * Drives a shown 1000 by 700 scroll view holding a canvas, an overlay and floating scroll bars,
 * and checks zooming, centring, scrolling and where mouse presses end up. The view calls back
 * through hooks that write into the fixture, and the tests read those records together with the
 * widgets' geometry. Two plain tests check the zoom range and the placing of the bars as pure
 * functions, without a window. Where a resize or a style change has to settle first, the test runs
 * the event loop once before it looks.
 */
#include "kit/hosting/CanvasScrollView.h"
#include "kit/hosting/BlendScroller.h"
#include "kit/hosting/OverlayScrollers.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace pictavo;

namespace {

// Records where presses land, in the canvas's own coordinates, and counts releases. The handlers
// do not call the base class, which would ignore the event and let it travel on to the parent.
class RecordingCanvas : public QWidget {
public:
    std::vector<QPoint> presses;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent *e) override { presses.push_back(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

// Each test gets a fresh view with a 400 by 300 canvas, smaller than the viewport, so it starts
// centred with a mat around it.
struct HostFixture : ::testing::Test {
    CanvasScrollView view;
    RecordingCanvas *canvas = new RecordingCanvas;
    QWidget *overlay = new QWidget;
    bool space = false;
    std::optional<QRectF> handleArea; // window points where the canvas reports a handle
    // Every point the view asks about, kept so that a test can check the coordinates and also that
    // no question was asked.
    std::vector<QPointF> asked;
    int deselects = 0;
    void SetUp() override {
        canvas->resize(400, 300);
        view.setCanvas(canvas);
        view.setOverlay(overlay);
        view.hooks.spaceHeld = [this] { return space; };
        view.hooks.handleHit = [this](QPointF p) {
            asked.push_back(p);
            // Without a handle area the answer is no, which makes a press on the mat an empty one.
            return handleArea && handleArea->contains(p);
        };
        view.hooks.deselectAll = [this] { ++deselects; };
        view.resize(1000, 700);
        view.show();
        // The clicks go to the native window, so it has to exist and be on screen. A failure here
        // keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
};

} // namespace

TEST(CanvasScrollViewRule, MagnificationStaysInItsRange) {
    struct Case {
        double requested, current, result;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Both ends, 0.05 and 10, are allowed values. Requests beyond them, infinities included, land
    // on the nearer end. NaN compares false with everything and has no nearer end, so the current
    // value stays: a request of NaN at 3 gives 3.
    const Case cases[] = {
        {2, 1, 2},    {0.01, 1, 0.05}, {0, 1, 0.05},         {-3, 1, 0.05}, {12, 1, 10},
        {inf, 1, 10}, {-inf, 1, 0.05}, {std::nan(""), 3, 3}, {10, 1, 10},   {0.05, 1, 0.05},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanvasScrollView::clampedMagnification(c.requested, c.current), c.result)
            << c.requested;
}

// Zooming keeps the canvas point under the anchor where it was, and the canvas is told the
// clamped value.
TEST_F(HostFixture, MagnifyingKeepsTheAnchoredPointInPlace) {
    std::vector<double> told;
    // The canvas gets its new size in this hook, from 400 by 300 at magnification 1: 4 gives 1600
    // by 1200 and 0.05 gives 20 by 15.
    view.hooks.magnify = [&](double m) {
        told.push_back(m);
        canvas->resize(int(std::lround(400 * m)), int(std::lround(300 * m)));
    };
    // Turns a viewport point into a canvas point independent of the zoom. At the start the middle
    // (500, 350) lies at (200, 150) on the canvas, whose corner is at (300, 200); at 4 it is (800,
    // 600) / 4, the same point.
    const auto under = [&](QPointF anchor) {
        return QPointF(canvas->mapFrom(view.viewport(), anchor.toPoint())) / view.magnification();
    };
    const QPointF middle = QRectF(view.viewport()->rect()).center();
    const QPointF before = under(middle);
    view.setMagnification(4);
    EXPECT_EQ(view.magnification(), 4);
    EXPECT_EQ(canvas->size(), QSize(1600, 1200));
    // The tolerance is in canvas units: 0.5 at magnification 4 is two pixels on screen, as is 0.2
    // at 10 further down. Widgets sit on whole pixels, so an exact match cannot be asked for.
    EXPECT_NEAR(under(middle).x(), before.x(), 0.5);
    EXPECT_NEAR(under(middle).y(), before.y(), 0.5);

    // An anchor away from the middle shows that the given point is used and not the default one.
    // Here it stands for (400, 330) / 4 = (100, 82.5) on the canvas.
    const QPointF corner(100, 80);
    const QPointF point = under(corner);
    view.setMagnification(25, corner); // clamped to 10
    EXPECT_EQ(view.magnification(), 10);
    EXPECT_NEAR(under(corner).x(), point.x(), 0.2);
    EXPECT_NEAR(under(corner).y(), point.y(), 0.2);

    view.setMagnification(0.001); // clamped to 0.05: the small canvas sits in the middle again
    EXPECT_EQ(view.magnification(), 0.05);
    EXPECT_NEAR(canvas->x(), (view.viewport()->width() - 20) / 2.0, 1);
    EXPECT_NEAR(canvas->y(), (view.viewport()->height() - 15) / 2.0, 1);
    view.setMagnification(std::nan(""));
    // NaN adds no entry, so the hook is not called for it, and 25 was reported as 10.
    EXPECT_EQ(told, (std::vector<double>{4, 10, 0.05}));
}

TEST(OverlayScrollersRule, BarsLieAlongTheViewportEdges) {
    struct Case {
        bool v, h;
        QRect vertical, horizontal;
    };
    const QRect viewport(0, 0, 1000, 700);
    // With both bars shown, each is 10 shorter, which leaves the corner where they would meet
    // free: 700 becomes 690 and 1000 becomes 990. A bar that is alone runs the full length.
    const Case cases[] = {
        {true, true, QRect(990, 0, 10, 690), QRect(0, 690, 990, 10)},
        {true, false, QRect(990, 0, 10, 700), QRect()},
        {false, true, QRect(), QRect(0, 690, 1000, 10)},
        {false, false, QRect(), QRect()},
    };
    for (const Case &c : cases) {
        const auto p = OverlayScrollers::place(viewport, c.v, c.h, 10);
        EXPECT_EQ(p.vertical, c.vertical) << c.v << c.h;
        EXPECT_EQ(p.horizontal, c.horizontal) << c.v << c.h;
    }
    EXPECT_TRUE(OverlayScrollers::place(QRect(), true, true, 10).vertical.isEmpty());
}

// The bars float over the viewport, which keeps the whole area, and scroll the canvas.
TEST_F(HostFixture, OverlayBarsShowOnlyWhenThereIsSomethingToScroll) {
    const auto *bars = view.scrollers();
    EXPECT_FALSE(bars->vertical()->isVisible());
    EXPECT_FALSE(bars->horizontal()->isVisible());
    canvas->resize(1500, 1200);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.viewport()->geometry(), view.rect()) << "the bars take no room";
    ASSERT_TRUE(bars->vertical()->isVisible());
    ASSERT_TRUE(bars->horizontal()->isVisible());
    EXPECT_EQ(bars->vertical()->geometry().right(), view.viewport()->geometry().right());
    EXPECT_EQ(bars->horizontal()->geometry().bottom(), view.viewport()->geometry().bottom());
    // The link works in both directions: moving the floating bar moves the area's own bar and the
    // canvas, and moving the area's own bar moves the floating one.
    bars->vertical()->setValue(200);
    EXPECT_EQ(view.verticalScrollBar()->value(), 200);
    EXPECT_EQ(canvas->y(), -200);
    view.horizontalScrollBar()->setValue(150);
    EXPECT_EQ(bars->horizontal()->value(), 150);
    // A height of 300 fits into 700 while a width of 1500 does not fit into 1000, so each bar is
    // decided on its own axis.
    canvas->resize(1500, 300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bars->vertical()->isVisible());
    EXPECT_TRUE(bars->horizontal()->isVisible());
}

// A style change that brings the area's own bars back is undone at the next turn of the event
// loop: the floating bars come back, placed for the new style, and the viewport keeps the area.
TEST_F(HostFixture, StyleChangeGivesTheFloatingBarsBack) {
    canvas->resize(1500, 1200);
    QCoreApplication::processEvents();
    // What a style preferring classic bars leaves behind.
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    view.setStyle(fusion.get());
    // The policies are still the changed ones right after setStyle, since the repair waits for the
    // event loop.
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded) << "not before the next turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view.viewport()->geometry(), view.rect()) << "the bars take no room again";
    const auto *bars = view.scrollers();
    ASSERT_TRUE(bars->vertical()->isVisible());
    EXPECT_EQ(bars->vertical()->geometry().right(), view.viewport()->geometry().right());
    // A widget does not own the style it is given. The style dies at the end of this body, before
    // the fixture's view, so the view has to let go of it here.
    view.setStyle(nullptr);
    QCoreApplication::processEvents();
}

TEST_F(HostFixture, SmallCanvasSitsInTheMiddleLargeOneScrolls) {
    // (1000 - 400) / 2 = 300 and (700 - 300) / 2 = 200.
    EXPECT_EQ(canvas->pos(), QPoint(300, 200)) << "a bounds origin of (−300, −200)";
    canvas->resize(1500, 300);
    QCoreApplication::processEvents();
    EXPECT_LE(canvas->x(), 0);
    EXPECT_EQ(canvas->y(), (view.viewport()->height() - 300) / 2);
}

// A press on the mat: a handle sticking out of the canvas takes it, else it deselects; during
// a Space pan it does neither.
TEST_F(HostFixture, MatPressesGoToAHandleOrDeselect) {
    struct Case {
        const char *name;
        bool space;
        bool onHandle;
        std::size_t canvasPresses;
        int deselects;
    };
    const Case cases[] = {
        {"empty mat", false, false, 0, 1},
        {"handle over the mat", false, true, 1, 0},
        {"Space-held click on the mat", true, false, 0, 0},
        {"Space-held click on a handle", true, true, 0, 0},
    };
    // The centred canvas covers x from 300 and y from 200, so this point lies on the mat.
    const QPoint mat(50, 50);
    const QPoint windowPoint = view.viewport()->mapTo(&view, mat);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All the cases share one fixture, so the records of the previous click are cleared first.
        canvas->presses.clear();
        canvas->releases = 0;
        asked.clear();
        deselects = 0;
        space = c.space;
        handleArea = c.onHandle ? std::optional(QRectF(windowPoint - QPoint(5, 5), QSizeF(10, 10)))
                                : std::nullopt;
        // The click is sent to the native window and not to a widget, so it takes the usual path
        // and the view decides who gets it.
        QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, windowPoint);
        ASSERT_EQ(canvas->presses.size(), c.canvasPresses);
        EXPECT_EQ(deselects, c.deselects);
        if (c.canvasPresses) {
            // The press arrives at (-250, -150), outside the canvas's own rectangle: it is passed
            // on unclamped.
            EXPECT_EQ(canvas->presses[0], mat - QPoint(300, 200)) << "in the canvas's coordinates";
            EXPECT_EQ(canvas->releases, 1) << "the release follows the press";
        }
        if (!c.space) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], QPointF(windowPoint)) << "asked in window coordinates";
        } else {
            EXPECT_TRUE(asked.empty()) << "a pan never asks";
        }
    }
}

TEST_F(HostFixture, OverlayCoversTheViewportAndNeverTakesTheMouse) {
    EXPECT_EQ(overlay->geometry(), view.viewport()->geometry());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    view.resize(800, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay->geometry(), view.viewport()->geometry());
    // A press on the canvas under the overlay lands on the canvas.
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {},
                      canvas->mapTo(&view, QPoint(10, 10)));
    ASSERT_EQ(canvas->presses.size(), 1u);
    EXPECT_EQ(canvas->presses[0], QPoint(10, 10));
}
