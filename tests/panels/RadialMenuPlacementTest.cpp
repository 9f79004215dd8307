#include "panels/RadialMenuPlacement.h"
#include "panels/ShakeHUDViewLayout.h"

#include <gtest/gtest.h>

using namespace pictavo;
namespace RMP = RadialMenuPlacement;

// Screen space: a 1440 × 900 primary screen whose visible frame loses a 25-point bar at the top,
// and a second 1920 × 1080 screen to its right.
namespace {
const QRectF kPrimary(0, 0, 1440, 900);
const QRectF kPrimaryVisible(0, 0, 1440, 875);
const QRectF kSecond(1440, 0, 1920, 1080);
} // namespace

TEST(RadialMenuPlacement, PointerFormCentresOnThePointAndStaysOnScreen) {
    const QSizeF size(376, 160);
    const struct {
        QPointF point;
        QPointF origin;
    } cases[] = {
        {{700, 400}, {512, 320}},         // centred
        {{1430, 400}, {1440 - 376, 320}}, // 10 points from the right edge: flush with it
        {{5, 5}, {0, 0}},                 // lower-left corner
        {{700, 870}, {512, 875 - 160}},   // under the bar at the top
        {{700.5, 400.5}, {513, 321}},     // halves round away from zero
    };
    for (const auto &c : cases)
        EXPECT_EQ(RMP::pointerOrigin(c.point, size, kPrimaryVisible), c.origin) << c.point.x();
}

TEST(RadialMenuPlacement, HoldFormHangsEightPointsUnderTheTop) {
    const QSizeF size(582.4, 73.6);
    const QPointF o = RMP::modifierOrigin(size, kPrimaryVisible);
    EXPECT_EQ(o, QPointF(std::round(720 - 291.2), std::round(875 - 73.6 - 8)));
    EXPECT_EQ(RMP::modifierOrigin(size, kSecond).x(), std::round(1440 + 960 - 291.2));
}

TEST(RadialMenuPlacement, ControlCenterFormCentresBesideOrAboveTheSibling) {
    const QSizeF size(728, 92);
    // No sibling, no rectangle: centred.
    EXPECT_EQ(RMP::controlCenterOrigin(size, kPrimaryVisible, std::nullopt, 0),
              QPointF(356, std::round(437.5 - 46)));
    // A Control Center panel at the top right that the centred HUD misses: still centred.
    const QRectF ccTopRight(1100, 500, 330, 370);
    EXPECT_EQ(RMP::controlCenterOrigin(size, kPrimaryVisible, ccTopRight, 0).x(), 356);
    // One it would overlap (grown by 8): 8 to its left, never closer than 8 to the left edge.
    const QRectF ccWide(900, 300, 500, 400);
    EXPECT_EQ(RMP::controlCenterOrigin(size, kPrimaryVisible, ccWide, 0).x(), 900 - 8 - 728 + 0.0);
    const QRectF ccLeft(400, 300, 500, 400);
    EXPECT_EQ(RMP::controlCenterOrigin(size, kPrimaryVisible, ccLeft, 0).x(), 8);
    // A sibling of height 100: the pair is centred together, the HUD on top.
    const QPointF withPeer = RMP::controlCenterOrigin(size, kPrimaryVisible, std::nullopt, 100);
    EXPECT_EQ(withPeer.y(), std::round((92 + 8 + 100) / 2.0 + 437.5 - 92));
    EXPECT_EQ(RMP::controlCenterFallbackOrigin(withPeer.x(), size, kPrimaryVisible),
              QPointF(356, std::round(437.5 - 46)));
    // Directly above the sibling, 8 apart.
    EXPECT_EQ(RMP::peerOrigin(QRectF(300.4, 200, 400, 100.6)), QPointF(300, 309));
}

TEST(RadialMenuPlacement, ScreenChoiceFallsBackToMainThenFirst) {
    const std::vector<QRectF> screens{kPrimary, kSecond};
    EXPECT_EQ(RMP::screenFor(QPointF(1500, 10), screens, 0), 1);
    EXPECT_EQ(RMP::screenFor(QPointF(1440, 0), screens, 0), 1); // shared edge: the right screen
    EXPECT_EQ(RMP::screenFor(QPointF(-50, 10), screens, 1), 1);
    EXPECT_EQ(RMP::screenFor(QPointF(-50, 10), screens, -1), 0);
    EXPECT_EQ(RMP::screenFor(QPointF(0, 0), {}, 0), -1);
    EXPECT_EQ(RMP::screenFor(QRectF(1400, 10, 100, 100), screens, 1), 0); // first it touches
    EXPECT_TRUE(RMP::needsMove({0, 0}, {0.6, 0}));
    EXPECT_FALSE(RMP::needsMove({0, 0}, {0.5, -0.5}));
}

TEST(ShakeHUDViewLayout, SizesOfEveryForm) {
    const struct {
        bool recording, row8;
        double scale;
        bool shortcuts;
        QSizeF size;
        int columns, rows;
    } cases[] = {
        {false, false, 1, false, {376, 160}, 4, 2},     {false, false, 1, true, {376, 184}, 4, 2},
        {false, true, 1, false, {728, 92}, 8, 1},       {false, true, 1, true, {728, 104}, 8, 1},
        {true, false, 1, false, {200, 92}, 2, 1},       {true, true, 1, true, {200, 92}, 2, 1},
        {false, true, 0.8, false, {582.4, 73.6}, 8, 1},
    };
    for (const auto &c : cases) {
        const auto l = ShakeHUDViewLayout::make(c.recording, c.row8, c.scale, c.shortcuts);
        EXPECT_NEAR(l.size.width(), c.size.width(), 1e-9) << c.recording << c.row8 << c.scale;
        EXPECT_NEAR(l.size.height(), c.size.height(), 1e-9) << c.recording << c.row8 << c.scale;
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.tiles.size(), c.recording ? 1u : 8u);
    }
}

TEST(ShakeHUDViewLayout, TilesRunLeftToRightThenDownInsideTheMargin) {
    const auto l = ShakeHUDViewLayout::make(false, false, 1, true);
    EXPECT_EQ(l.tiles[0], QRectF(14, 14, 84, 76));
    EXPECT_EQ(l.tiles[3], QRectF(14 + 3 * 88, 14, 84, 76));
    EXPECT_EQ(l.tiles[4], QRectF(14, 14 + 80, 84, 76));
    EXPECT_EQ(l.tiles[7].bottomRight(), QPointF(376 - 14, 184 - 14));
    // The stop tile sits in the left half on the bottom margin.
    const auto rec = ShakeHUDViewLayout::make(true, false, 1, false);
    EXPECT_EQ(rec.tiles[0], QRectF(14, 14, 84, 64));
    const auto rec2 = ShakeHUDViewLayout::make(true, true, 2, false);
    EXPECT_EQ(rec2.tiles[0], QRectF(28, 28, 168, 128));
}
