/*
 * Checks the margins that surround a canvas and what they do to a live scroll area. The first two
 * tests call workspaceFrame and workspaceReference with plain numbers. The others hand a computed
 * frame to a WorkspaceSizer, mostly through ScrollFixture, which feeds the sizer's own visible
 * size into the calculation. What they guard is that a drag may widen or narrow the margins while
 * the canvas stays on the same viewport pixels.
 */
#include "CanvasTestSupport.h"

#include "canvas/WorkspaceSizer.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/WorkspaceFrame.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace pictavo;
using test::bareFraming;

// Each margin is the larger of the overhang on that side, rounded up to whole points, and half the
// spare visible space. So -30.2 gives 31, and 1400 visible points around a 1000 wide canvas give
// 200 per side. An overhang of 300 beats that 200 on the left only.
TEST(WorkspaceFrame, MarginsFromOverhangAndCentring) {
    const QSizeF canvas(1000, 800);
    const QRectF inside(100, 100, 400, 300);
    struct Case {
        const char *name;
        QRectF reference;
        std::vector<QRectF> overhangs;
        QSizeF visible;
        double left, top, right, bottom;
    } cases[] = {
        {"nothing overhangs", inside, {}, {0, 0}, 0, 0, 0, 0},
        {"the card reaches past the left and top", {-30.2, -5, 400, 300}, {}, {0, 0}, 31, 5, 0, 0},
        {"an annotation 100 past the right edge",
         inside,
         {{900, 10, 200, 20}},
         {0, 0},
         0,
         0,
         100,
         0},
        {"the larger overhang per side",
         {0, 0, 1000, 850.5},
         {{-7, 0, 5, 5}, {-12, 790, 5, 70}},
         {0, 0},
         12,
         0,
         0,
         60},
        {"a small canvas stays centred", inside, {}, {1400, 1000}, 200, 100, 200, 100},
        {"centring pads and overhang: the larger",
         inside,
         {{-300, 0, 10, 10}},
         {1400, 800},
         300,
         0,
         200,
         0},
        {"unusable rectangles widen nothing",
         inside,
         {{std::nan(""), 0, 10, 10}, {0, 0, std::numeric_limits<double>::infinity(), 10}},
         {0, 0},
         0,
         0,
         0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WorkspaceFrame w = workspaceFrame(canvas, c.reference, c.overhangs, c.visible);
        EXPECT_EQ(w.left, c.left);
        EXPECT_EQ(w.top, c.top);
        EXPECT_EQ(w.right, c.right);
        EXPECT_EQ(w.bottom, c.bottom);
        EXPECT_EQ(w.frameSize, QSizeF(1000 + c.left + c.right, 800 + c.top + c.bottom));
        // Margins extend the bounds to negative coordinates, so canvas coordinates keep their
        // meaning.
        EXPECT_EQ(w.boundsOrigin, QPointF(-c.left, -c.top));
    }
}

TEST(WorkspaceFrame, ReferenceRectangle) {
    CanvasFraming f = bareFraming();
    f.bgCanvasSize = QSizeF(500, 400); // framed: the card counts
    f.bgInset = 10;
    const BGLayout L = bgLayout(f, QRectF(0, 0, 600, 300));
    // Framed, the card is the reference; with true it is the whole canvas, whatever the inset;
    // unframed, it is the image.
    EXPECT_EQ(workspaceReference(f, L, false), L.card);
    EXPECT_EQ(workspaceReference(f, L, true), QRectF(0, 0, 500, 400));
    const CanvasFraming plain = bareFraming();
    const BGLayout P = bgLayout(plain, QRectF(0, 0, 600, 300));
    EXPECT_EQ(workspaceReference(plain, P, false), P.image);
}

namespace {

// A canvas widget in a scroll area whose viewport is exactly 600 x 500.
struct ScrollFixture {
    // The scroll area owns the canvas once setWidget has run. Members are destroyed in reverse
    // order, so the sizer goes before the widget it was built on.
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    QWidget *canvas = new QWidget;
    WorkspaceSizer sizer{canvas};

    ScrollFixture() {
        // Permanent scroll bars keep the viewport the same size when the canvas grows, which the
        // exact scroll range comparisons depend on.
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setWidgetResizable(false);
        area->setWidget(canvas);
        area->show();
        const QSize chrome = area->size() - area->viewport()->size();
        area->resize(QSize(600, 500) + chrome);
        QApplication::processEvents();
    }

    // Where the canvas point (0, 0) is drawn in the viewport.
    QPoint canvasOnScreen() const {
        return canvas->mapTo(area->viewport(),
                             (sizer.canvasOrigin() * sizer.magnification()).toPoint());
    }
    // The card equals the canvas here, so only the given rectangle or the centring can create a
    // margin.
    void apply(const QRectF &overhang, QSizeF canvasSize = {1000, 800}) {
        const QRectF card(QPointF(0, 0), canvasSize);
        const QRectF overhangs[] = {overhang};
        sizer.apply(workspaceFrame(canvasSize, card, overhangs, sizer.visibleSize()));
    }
};

} // namespace

TEST(WorkspaceSizer, ScrollAreaGrowsWhileTheCanvasKeepsItsPlace) {
    struct Case {
        const char *name;
        QRectF dragged; // an annotation's canvas rectangle after the drag
        int widthGrowth, heightGrowth;
    } cases[] = {
        {"100 points past the right edge", {950, 300, 150, 40}, 100, 0},
        {"100 points past the left edge", {-100, 300, 150, 40}, 100, 0},
        {"80 below the bottom", {400, 760, 30, 120}, 0, 80},
        {"60 above the top", {400, -60, 30, 120}, 0, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScrollFixture fx;
        ASSERT_EQ(fx.area->viewport()->size(), QSize(600, 500));
        fx.apply(QRectF(100, 100, 10, 10));
        ASSERT_EQ(fx.canvas->size(), QSize(1000, 800));
        fx.area->horizontalScrollBar()->setValue(150);
        fx.area->verticalScrollBar()->setValue(120);
        // A margin on the left or top moves the canvas inside the widget, so the scroll position
        // has to move equally. With 150 scrolled and 100 added on the left, the bar must end at
        // 250 for this point to stay put.
        const QPoint before = fx.canvasOnScreen();
        const int maxX = fx.area->horizontalScrollBar()->maximum();
        const int maxY = fx.area->verticalScrollBar()->maximum();

        fx.apply(c.dragged);
        EXPECT_EQ(fx.canvas->size(), QSize(1000 + c.widthGrowth, 800 + c.heightGrowth));
        EXPECT_EQ(fx.area->horizontalScrollBar()->maximum(), maxX + c.widthGrowth);
        EXPECT_EQ(fx.area->verticalScrollBar()->maximum(), maxY + c.heightGrowth);
        EXPECT_EQ(fx.canvasOnScreen(), before);

        // Dragged back: the margin goes and the canvas still stays.
        fx.apply(QRectF(100, 100, 10, 10));
        EXPECT_EQ(fx.canvas->size(), QSize(1000, 800));
        EXPECT_EQ(fx.canvasOnScreen(), before);
    }
}

TEST(WorkspaceSizer, SmallCanvasStaysCentredAtEveryZoom) {
    ScrollFixture fx;
    fx.apply(QRectF(0, 0, 1, 1), {400, 300});
    EXPECT_EQ(fx.canvas->size(), QSize(600, 500));
    EXPECT_EQ(fx.canvasOnScreen(), QPoint(100, 100));
    // Zoomed out to half, the viewport holds 1200 x 1000 canvas points: wider margins, still
    // centred (the canvas is 200 x 150 pixels on screen).
    fx.sizer.setMagnification(0.5);
    // The visible size depends on the zoom, so the frame is computed again. The left margin is
    // (1200 - 400) / 2 = 400 points, or 200 pixels at half size.
    fx.apply(QRectF(0, 0, 1, 1), {400, 300});
    EXPECT_EQ(fx.canvas->size(), QSize(600, 500));
    EXPECT_EQ(fx.canvasOnScreen(), QPoint(200, 175));
    // Nothing changed: the widget is left alone.
    const WorkspaceFrame same =
        workspaceFrame({400, 300}, {0, 0, 1, 1}, {}, fx.sizer.visibleSize());
    EXPECT_FALSE(fx.sizer.apply(same));
}

TEST(WorkspaceSizer, OutsideAScrollAreaOnlySizes) {
    QWidget lone;
    WorkspaceSizer sizer(&lone);
    EXPECT_EQ(sizer.visibleSize(), QSizeF(0, 0));
    // With a visible size of zero there is no centring, so the 20 points of overhang are the whole
    // margin: 300 + 20 = 320.
    const QRectF overhang[] = {{-20, 0, 10, 10}};
    EXPECT_TRUE(sizer.apply(workspaceFrame({300, 200}, {0, 0, 300, 200}, overhang, {0, 0})));
    EXPECT_EQ(lone.size(), QSize(320, 200));
    EXPECT_EQ(sizer.canvasOrigin(), QPointF(20, 0));
}
