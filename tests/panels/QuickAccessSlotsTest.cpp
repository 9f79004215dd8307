#include "panels/QuickAccessSlots.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// A 1440 x 900 primary screen with a 25-point panel at the top and a 40-point dock at the bottom.
const QRectF kSlotsVisible(0, 25, 1440, 835);
constexpr double kSlotsPrimaryHeight = 900;

TEST(QuickAccessSlots, CardsRiseFromTheLowerLeftCorner184PointsApart) {
    struct Case {
        int k;
        QRectF frame;
    };
    // The bottom card's lower edge sits 36 points above the visible frame's bottom (860).
    const Case cases[] = {
        {0, {20, 860 - 36 - 172, 220, 172}},
        {1, {20, 860 - 36 - 172 - 184, 220, 172}},
        {5, {20, 860 - 36 - 172 - 5 * 184, 220, 172}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuickAccessSlots::slotFrame(kSlotsVisible, kSlotsPrimaryHeight, c.k), c.frame)
            << "slot " << c.k;
}

TEST(QuickAccessSlots, ASecondScreenBelowOrRightOfThePrimaryUsesItsOwnVisibleFrame) {
    // A screen to the right of the primary one, its top 100 points lower.
    const QRectF right(1440, 100, 1920, 1080);
    EXPECT_EQ(QuickAccessSlots::slotFrame(right, kSlotsPrimaryHeight, 0),
              QRectF(1460, 1180 - 36 - 172, 220, 172));
    EXPECT_EQ(QuickAccessSlots::slotFrame(right, kSlotsPrimaryHeight, 2),
              QRectF(1460, 1180 - 36 - 172 - 368, 220, 172));
}

TEST(QuickAccessSlots, MovesOfHalfAPointOrLessAreSkipped) {
    struct Case {
        QPointF from, to;
        bool moves;
    };
    const Case cases[] = {
        {{20, 652}, {20, 652}, false},     {{20, 652}, {20.5, 652.5}, false},
        {{20, 652}, {19.5, 651.5}, false}, {{20, 652}, {20.6, 652}, true},
        {{20, 652}, {20, 651.4}, true},    {{20, 652}, {20, 468}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuickAccessSlots::needsMove(c.from, c.to), c.moves)
            << c.to.x() << "," << c.to.y();
}

TEST(QuickAccessSlots, TheExitSlidesTheCardFortyPointsPastTheScreensLeftEdge) {
    const QRectF card(20, 652, 220, 172);
    const QRectF screen(0, 0, 1440, 900);
    const QuickAccessSlots::ExitPath path = QuickAccessSlots::exitPath(card, screen);
    // The window reaches from 100 points beyond a card's width left of the screen to the card's
    // right edge, at the card's height.
    EXPECT_EQ(path.window, QRectF(-320, 652, 560, 172));
    // Drawn exactly over the card at first...
    EXPECT_DOUBLE_EQ(path.window.left() + path.startX, card.left());
    // ...and at the end its right edge lies 40 points left of the screen.
    EXPECT_DOUBLE_EQ(path.window.left() + path.endX + card.width(), screen.left() - 40);

    const QuickAccessSlots::ExitPath second =
        QuickAccessSlots::exitPath(QRectF(1460, 972, 220, 172), QRectF(1440, 100, 1920, 1080));
    EXPECT_DOUBLE_EQ(second.window.left() + second.endX + 220, 1440 - 40);
    EXPECT_DOUBLE_EQ(second.window.left() + second.startX, 1460);
}

} // namespace
