#include "CanvasTestSupport.h"

#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace pictavo;
using test::bareFraming;

namespace {

const double kNaN = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();
const QRectF placedContent400x300(0, 0, 400, 300);

// A 1000 x 800 fixed canvas with a 400 x 300 card centred on it.
CanvasFraming fixedCanvas() {
    CanvasFraming f = bareFraming();
    f.bgCanvasSize = QSizeF(1000, 800);
    return f;
}

} // namespace

TEST(CardPlacement, ScaleIsClampedAndUnusableValuesAreRefused) {
    struct Case {
        double input;
        double stored;
        CardRefresh refresh;
    } cases[] = {
        {0.05, 0.1, CardRefresh::relayout}, {0.1, 0.1, CardRefresh::relayout},
        {2.5, 2.5, CardRefresh::relayout},  {12, 8, CardRefresh::relayout},
        {1e300, 8, CardRefresh::relayout},  {-3, 0.1, CardRefresh::relayout},
        {kNaN, 1.5, CardRefresh::none},     {kInf, 1.5, CardRefresh::none},
        {-kInf, 1.5, CardRefresh::none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        CanvasFraming f = bareFraming();
        f.bgScale = 1.5;
        EXPECT_EQ(CardPlacement::setBgScale(f, c.input), c.refresh);
        EXPECT_EQ(f.bgScale, c.stored);
    }
}

TEST(CardPlacement, CornerRadiiCollapseOrStay) {
    using Radii = std::optional<std::vector<double>>;
    struct Case {
        const char *name;
        Radii input;
        double corner;
        Radii stored;
        CardRefresh refresh;
    } cases[] = {
        {"within half a point collapse", std::vector<double>{12, 12.3, 11.8, 12}, 12, std::nullopt,
         CardRefresh::redraw},
        {"one differs by a point", std::vector<double>{12, 13, 12, 12}, 5,
         std::vector<double>{12, 13, 12, 12}, CardRefresh::redraw},
        {"negative radii become 0", std::vector<double>{-4, 10, 10, 10}, 5,
         std::vector<double>{0, 10, 10, 10}, CardRefresh::redraw},
        {"absurd radii are bounded", std::vector<double>{1e300, 0, 0, 0}, 5,
         std::vector<double>{1e7, 0, 0, 0}, CardRefresh::redraw},
        {"three radii clear", std::vector<double>{1, 2, 3}, 5, std::nullopt, CardRefresh::redraw},
        {"none clear", std::nullopt, 5, std::nullopt, CardRefresh::redraw},
        {"a NaN radius is refused", std::vector<double>{1, kNaN, 3, 4}, 5,
         std::vector<double>{9, 8, 7, 6}, CardRefresh::none},
        {"an infinite radius is refused", std::vector<double>{1, 2, kInf, 4}, 5,
         std::vector<double>{9, 8, 7, 6}, CardRefresh::none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFraming f = bareFraming();
        f.bgCorner = 5;
        f.bgCornerRadii = std::vector<double>{9, 8, 7, 6};
        EXPECT_EQ(CardPlacement::setBgCornerRadii(f, c.input), c.refresh);
        EXPECT_EQ(f.bgCorner, c.corner);
        EXPECT_EQ(f.bgCornerRadii, c.stored);
    }
}

TEST(CardPlacement, DraggedOffsetKeepsTheBoxTouchingTheCanvas) {
    CanvasFraming f = fixedCanvas();
    f.bgOffsetX = 10;
    const BGLayout L = bgLayout(f, placedContent400x300);
    ASSERT_NEAR(L.bb.x(), 310, 1e-9); // zero offset would put it at 300
    struct Case {
        const char *name;
        double proposedLeft; // where the proposed offset would put the box's left edge
        double left;
    } cases[] = {
        {"inside", 120, 120},
        {"half out on the left", -200, -200},
        {"past the left edge", -450, -400},
        {"past the right edge", 1100, 1000},
        {"right edge exactly", 1000, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF offset =
            CardPlacement::clampedCardOffset(f, QPointF(c.proposedLeft - 300, 0), L);
        EXPECT_NEAR(300 + offset.x(), c.left, 1e-9);
    }
    // Vertically the same, against the canvas height.
    EXPECT_NEAR(CardPlacement::clampedCardOffset(f, QPointF(0, 2000), L).y(), 800 - 250, 1e-9);
    // A proposal that is not a number keeps the current offset.
    EXPECT_EQ(CardPlacement::clampedCardOffset(f, QPointF(kNaN, kInf), L), QPointF(10, 0));
}

TEST(CardPlacement, OverflowAfterAResizeIsLimitedToWhatItWas) {
    struct Case {
        const char *name;
        QRectF previous;  // the box before the resize
        double offsetX;   // puts the grown (800 x 600) box where the resize left it
        double expectedX; // box left edge afterwards
    } cases[] = {
        // 30 beyond the right edge before: at most 30 beyond afterwards.
        {"stood 30 out on the right", {630, 250, 400, 300}, 300, 230},
        // Stood inside: may not leave the canvas.
        {"stood inside", {300, 250, 400, 300}, 200, 200},
        {"stood inside, pushed left", {300, 250, 400, 300}, -250, 0},
        {"stood 40 out on the left", {-40, 250, 400, 300}, -300, -40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFraming f = fixedCanvas();
        f.bgScale = 2; // the resize that just happened
        f.bgOffsetX = c.offsetX;
        const double before = bgLayout(f, placedContent400x300).bb.x();
        const CardRefresh r = CardPlacement::limitCardOverflow(f, placedContent400x300, c.previous);
        const BGLayout L = bgLayout(f, placedContent400x300);
        EXPECT_NEAR(L.bb.x(), c.expectedX, 1e-9);
        EXPECT_EQ(r,
                  std::abs(before - c.expectedX) > 0.001 ? CardRefresh::redraw : CardRefresh::none);
        // The grown box is taller than before but fits: vertically nothing moves.
        EXPECT_NEAR(L.bb.y(), 100, 1e-9);
    }
    CanvasFraming f = fixedCanvas();
    EXPECT_EQ(CardPlacement::limitCardOverflow(f, placedContent400x300, QRectF(kNaN, 0, 1, 1)),
              CardRefresh::none);
}

TEST(CardPlacement, NormalisingSnapsToCleanAlignments) {
    struct Case {
        double left;   // where the drag left the box
        double align;  // alignment afterwards
        double offset; // offset afterwards
    } cases[] = {
        {300.3, 0.5, 0},    {40.2, 0, 0},         {560.4, 1, 0},
        {301, 0.25, 131},   {560.6, 0.25, 390.6}, // half a point or more away: unchanged
        {-100, 0.25, -270},                       // beyond the left: no alignment below 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left);
        CanvasFraming f = fixedCanvas();
        f.bgEdgeMargin = 40;
        f.bgAlignX = 0.25; // box at 0.25 x 600 + 0.5 x 40 = 170 without offset
        f.bgOffsetX = c.left - 170;
        const bool changed =
            CardPlacement::normalizeCardPlacement(f, bgLayout(f, placedContent400x300));
        EXPECT_EQ(changed, c.align != 0.25);
        EXPECT_EQ(f.bgAlignX, c.align);
        EXPECT_NEAR(f.bgOffsetX, c.offset, 1e-9);
        // The box stays within half a point of where the drag left it.
        EXPECT_NEAR(bgLayout(f, placedContent400x300).bb.x(), c.left, 0.5);
    }
    // No offset (under 0.01): nothing to normalise, on either axis.
    CanvasFraming f = fixedCanvas();
    f.bgAlignX = 0.3;
    f.bgOffsetX = 0.01;
    EXPECT_FALSE(CardPlacement::normalizeCardPlacement(f, bgLayout(f, placedContent400x300)));
    EXPECT_EQ(f.bgAlignX, 0.3);
}

TEST(CardPlacement, TiltStaysOffEdgeOn) {
    const double q = std::numbers::pi / 2;
    struct Case {
        double input, stored;
    } cases[] = {
        {1.5600, 1.5600},
        {1.5650, q - 0.009},
        {1.5700, q - 0.009},
        {q, q + 0.009},
        {1.5720, q + 0.009},
        {1.5800, 1.5800},
        {-1.5600, -1.5600},
        {-1.5650, -q + 0.009},
        {-q, -q + 0.009},
        {-1.5720, -q - 0.009},
        {0, 0},
    };
    for (const Case &c : cases)
        for (const auto axis : {CardPlacement::TiltAxis::yaw, CardPlacement::TiltAxis::pitch}) {
            SCOPED_TRACE(testing::Message()
                         << c.input << (axis == CardPlacement::TiltAxis::yaw ? " yaw" : " pitch"));
            CanvasFraming f = bareFraming();
            f.bgCanvasSize = QSizeF(900, 900);
            EXPECT_EQ(CardPlacement::changeTilt(f, axis, c.input), CardRefresh::relayout);
            EXPECT_DOUBLE_EQ(axis == CardPlacement::TiltAxis::yaw ? f.bgYaw : f.bgPitch, c.stored);
            EXPECT_EQ(axis == CardPlacement::TiltAxis::yaw ? f.bgPitch : f.bgYaw, 0);
            // An automatic canvas follows the tilted card again.
            EXPECT_FALSE(f.bgCanvasSize);
        }
    // Fixed-size mode keeps the canvas; unusable angles change nothing.
    CanvasFraming f = bareFraming();
    f.bgSizeMode = true;
    f.bgCanvasSize = QSizeF(900, 900);
    f.bgYaw = 0.2;
    EXPECT_EQ(CardPlacement::changeTilt(f, CardPlacement::TiltAxis::yaw, 0.3),
              CardRefresh::relayout);
    EXPECT_TRUE(f.bgCanvasSize);
    for (const double bad : {kNaN, kInf, -kInf}) {
        EXPECT_EQ(CardPlacement::changeTilt(f, CardPlacement::TiltAxis::yaw, bad),
                  CardRefresh::none);
        EXPECT_EQ(f.bgYaw, 0.3);
    }
}

TEST(CardPlacement, RollKeepsTheCardWhereItWasAroundTheCanvasCentre) {
    const auto fromCentre = [](const BGLayout &L) {
        return L.card.center() - QPointF(L.canvas.width() / 2, L.canvas.height() / 2);
    };
    CanvasFraming f = bareFraming();
    f.bgPadding = 40;
    f.bgAlignX = 0;
    f.bgAlignY = 1;
    f.bgOffsetX = 25;
    f.bgOffsetY = -10;
    const BGLayout before = bgLayout(f, placedContent400x300);
    EXPECT_EQ(CardPlacement::changeRoll(f, placedContent400x300, std::numbers::pi / 4),
              CardRefresh::relayout);
    const BGLayout after = bgLayout(f, placedContent400x300);
    EXPECT_GT(after.canvas.width(), before.canvas.width()); // the canvas grew
    EXPECT_NEAR(fromCentre(after).x(), fromCentre(before).x(), 1e-9);
    EXPECT_NEAR(fromCentre(after).y(), fromCentre(before).y(), 1e-9);
    EXPECT_DOUBLE_EQ(f.bgRotation, std::numbers::pi / 4);

    // A fixed size is released unless the size mode holds it.
    f.bgCanvasSize = QSizeF(2000, 2000);
    CardPlacement::changeRoll(f, placedContent400x300, 0.1);
    EXPECT_FALSE(f.bgCanvasSize);
    f.bgSizeMode = true;
    f.bgCanvasSize = QSizeF(2000, 2000);
    CardPlacement::changeRoll(f, placedContent400x300, 0.2);
    EXPECT_EQ(f.bgCanvasSize, QSizeF(2000, 2000));

    const CanvasFraming kept = f;
    for (const double bad : {kNaN, kInf, -kInf}) {
        EXPECT_EQ(CardPlacement::changeRoll(f, placedContent400x300, bad), CardRefresh::none);
        EXPECT_EQ(f, kept);
    }
}

TEST(CardPlacement, CardOriginMovesTheCardThere) {
    CanvasFraming f = fixedCanvas();
    f.bgRotation = 0.3;
    EXPECT_EQ(CardPlacement::setCardOrigin(f, bgLayout(f, placedContent400x300), QPointF(12, -7)),
              CardRefresh::redraw);
    const BGLayout L = bgLayout(f, placedContent400x300);
    EXPECT_NEAR(L.card.x(), 12, 1e-9);
    EXPECT_NEAR(L.card.y(), -7, 1e-9);
    EXPECT_EQ(CardPlacement::setCardOrigin(f, L, QPointF(kNaN, 0)), CardRefresh::none);
    EXPECT_NEAR(bgLayout(f, placedContent400x300).card.x(), 12, 1e-9);
}

TEST(CardPlacement, CornerQuadFollowsTiltOrTheMeasuredScreen) {
    CanvasFraming f = bareFraming();
    const QRectF rect(100, 50, 400, 300);
    // Untilted: the rectangle's corners, starting from the projection's first (lower-left).
    auto q = CardPlacement::cardQuadCanvas(f, rect);
    const QPointF expected[] = {{100, 350}, {500, 350}, {500, 50}, {100, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q[i].x(), expected[i].x(), 1e-9);
        EXPECT_NEAR(q[i].y(), expected[i].y(), 1e-9);
    }
    // A yaw narrows the projected card but keeps it centred on the rectangle.
    f.bgYaw = 0.6;
    q = CardPlacement::cardQuadCanvas(f, rect);
    const double cx = (q[0].x() + q[1].x() + q[2].x() + q[3].x()) / 4;
    EXPECT_NEAR(cx, 300, 1);
    EXPECT_LT(std::abs(q[1].x() - q[0].x()), 400);

    // A device card measured by its last 3D render uses the measured screen corners; a flat
    // card ignores them.
    const std::vector<QPointF> measured{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    f.bgFrame = FrameStyle::iphone;
    q = CardPlacement::cardQuadCanvas(f, rect, measured);
    EXPECT_EQ(q[2], QPointF(5, 6));
    f.bgFrame = FrameStyle::macWindow;
    EXPECT_NE(CardPlacement::cardQuadCanvas(f, rect, measured)[2], QPointF(5, 6));
}
