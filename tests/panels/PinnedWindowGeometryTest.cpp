#include "panels/PinnedWindowGeometry.h"

#include <gtest/gtest.h>

using namespace pictavo;
namespace G = pictavo::PinnedWindowGeometry;

namespace {

constexpr double kPinPrimaryHeight = 900;
const QRectF kPinVisible(0, 25, 1440, 835);

TEST(PinnedWindowGeometry, OpeningSizes) {
    struct Case {
        QSizeF image;
        QSizeF opened;
    };
    const Case cases[] = {
        {{10, 10}, {50, 50}},                       // enlarged to the 50-point minimum
        {{20, 80}, {50, 200}},                      // the shorter side becomes 50
        {{80, 20}, {200, 50}},                      //
        {{400, 300}, {400, 300}},                   // small enough: its own size
        {{2880, 1800}, {668, 417.5}},               // height-limited: half of 835
        {{4000, 400}, {720, 72}},                   // width-limited: half of 1440
        {{3000, 20}, {3000 * 0.24 * 50 / 4.8, 50}}, // the thin strip keeps 50 points of height
    };
    for (const Case &c : cases) {
        const QSizeF s = G::openingSize(c.image, kPinVisible.size());
        EXPECT_NEAR(s.width(), c.opened.width(), 1e-9)
            << c.image.width() << "x" << c.image.height();
        EXPECT_NEAR(s.height(), c.opened.height(), 1e-9)
            << c.image.width() << "x" << c.image.height();
    }
}

TEST(PinnedWindowGeometry, WidthRangeIsAFifthToFourTimesButNeverUnderFiftyOnTheShorterSide) {
    struct Case {
        double aspect, width, lower, upper;
    };
    const Case cases[] = {
        {4.0 / 3, 400, 80, 1600}, // 0.2 x 400 = 80 > 66.7
        {1, 50, 50, 200},         // the minimum wins over 10
        {4, 200, 200, 800},       // a wide pin keeps 50 points of height
        {0.25, 50, 50, 200},      // a tall pin keeps 50 points of width
    };
    for (const Case &c : cases) {
        const G::WidthRange r = G::widthRange(c.aspect, c.width);
        EXPECT_DOUBLE_EQ(r.lower, c.lower);
        EXPECT_DOUBLE_EQ(r.upper, c.upper);
    }
}

TEST(PinnedWindowGeometry, OpensAboveRightOfThePointerAndStaysInsideTheVisibleFrame) {
    struct Case {
        const char *where;
        QPointF pointer;
        QRectF frame;
    };
    const QSizeF size(200, 100);
    const Case cases[] = {
        // 16 points right of and 16 above the pointer: bottom edge at pointer y - 16.
        {"middle", {500, 500}, {516, 384, 200, 100}},
        {"right edge", {1400, 500}, {1240, 384, 200, 100}},
        {"top edge", {500, 40}, {516, 25, 200, 100}},
        {"top right corner", {1439, 26}, {1240, 25, 200, 100}},
        {"left of the screen", {-50, 500}, {0, 384, 200, 100}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(G::openingFrame(size, c.pointer, kPinVisible, kPinPrimaryHeight), c.frame)
            << c.where;
}

TEST(PinnedWindowGeometry, EdgeZones) {
    struct Case {
        QSizeF size;
        QPointF p;
        int edges;
    };
    const Case cases[] = {
        {{200, 100}, {12, 50}, G::left},
        {{200, 100}, {12.5, 50}, G::none},
        {{200, 100}, {188, 50}, G::right},
        {{200, 100}, {100, 0}, G::top},
        {{200, 100}, {100, 99}, G::bottom},
        {{200, 100}, {3, 3}, G::top | G::left},
        {{200, 100}, {197, 97}, G::bottom | G::right},
        // A 40-point-wide pin has 10-point zones.
        {{40, 200}, {10, 100}, G::left},
        {{40, 200}, {10.5, 100}, G::none},
        {{40, 200}, {30, 100}, G::right},
        {{40, 200}, {20, 10}, G::top},
        {{40, 200}, {20, 11}, G::none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(G::edgesAt(c.p, c.size), c.edges) << c.p.x() << "," << c.p.y();
    EXPECT_DOUBLE_EQ(G::edgeMargin({40, 200}), 10);
}

TEST(PinnedWindowGeometry, ResizeCursors) {
    EXPECT_EQ(G::cursorFor(G::left), Qt::SizeHorCursor);
    EXPECT_EQ(G::cursorFor(G::bottom), Qt::SizeVerCursor);
    EXPECT_EQ(G::cursorFor(G::top | G::left), Qt::SizeFDiagCursor);
    EXPECT_EQ(G::cursorFor(G::bottom | G::left), Qt::SizeBDiagCursor);
    EXPECT_EQ(G::cursorFor(G::left | G::right), Qt::ArrowCursor);
    EXPECT_EQ(G::cursorFor(G::none), Qt::ArrowCursor);
}

TEST(PinnedWindowGeometry, ResizingKeepsProportionsAndTheOppositeEdge) {
    const QRectF start(100, 100, 200, 100); // aspect 2
    const G::WidthRange range{100, 800};
    struct Case {
        const char *what;
        int edges;
        QPointF delta;
        QRectF frame;
    };
    const Case cases[] = {
        // The top-left corner pulled up and left: the bottom-right corner stays at (300, 200).
        {"top-left out", G::top | G::left, {-40, -10}, {60, 80, 240, 120}},
        // Vertical factor farther from 1 wins at a corner: 30 down on a 100 height = 0.7.
        {"top-left in", G::top | G::left, {-10, 30}, {160, 130, 140, 70}},
        // The left edge's middle: the right edge and the vertical centre stay.
        {"left edge", G::left, {-100, 37}, {0, 75, 300, 150}},
        {"right edge", G::right, {50, 0}, {100, 87.5, 250, 125}},
        // The bottom edge: the top stays, the horizontal centre stays.
        {"bottom edge", G::bottom, {0, 20}, {80, 100, 240, 120}},
        {"top edge", G::top, {0, -50}, {50, 50, 300, 150}},
        // Limited by the width range.
        {"left edge far in", G::left, {190, 0}, {200, 125, 100, 50}},
        {"right edge far out", G::right, {2000, 0}, {100, -50, 800, 400}},
        {"nothing grabbed", G::none, {30, 30}, start},
    };
    for (const Case &c : cases) {
        const QRectF r = G::resizedFrame(start, c.edges, c.delta, 2.0, range, kPinPrimaryHeight);
        EXPECT_NEAR(r.left(), c.frame.left(), 1e-9) << c.what;
        EXPECT_NEAR(r.top(), c.frame.top(), 1e-9) << c.what;
        EXPECT_NEAR(r.width(), c.frame.width(), 1e-9) << c.what;
        EXPECT_NEAR(r.height(), c.frame.height(), 1e-9) << c.what;
    }
}

TEST(PinnedWindowGeometry, ZoomStopsAtTheWidthRangeAndKeepsTheCentre) {
    // Opened at 100 x 50: the range is 100 (a height of 50 wins over a fifth) ... 400.
    const G::WidthRange range = G::widthRange(2.0, 100);
    QRectF frame(200, 200, 100, 50);
    for (int i = 0; i < 40; ++i)
        frame = G::magnifiedFrame(frame, G::wheelIncrement(120), 2.0, range);
    EXPECT_DOUBLE_EQ(frame.width(), 400);
    EXPECT_DOUBLE_EQ(frame.height(), 200);
    EXPECT_EQ(frame.center(), QPointF(250, 225));
    for (int i = 0; i < 80; ++i)
        frame = G::magnifiedFrame(frame, G::wheelIncrement(-120), 2.0, range);
    EXPECT_DOUBLE_EQ(frame.width(), 100); // 50 points of height
    EXPECT_DOUBLE_EQ(frame.height(), 50);

    // A large pin goes down to a fifth of its opening width.
    const G::WidthRange big = G::widthRange(1.0, 600);
    QRectF square(0, 0, 600, 600);
    for (int i = 0; i < 80; ++i)
        square = G::magnifiedFrame(square, -0.1, 1.0, big);
    EXPECT_DOUBLE_EQ(square.width(), 120);
    EXPECT_DOUBLE_EQ(G::wheelIncrement(240), 0.2);
}

} // namespace
