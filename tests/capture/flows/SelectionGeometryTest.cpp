/*
 * Checks the arithmetic behind an area selection with plain rectangles, so no window or screen is
 * needed. Between them the tests cover the path of a drag: two corners become a rectangle, the
 * finished rectangle is refused or cut to its screen, the dimming and the size label are laid out
 * around it, and the result is turned into pixels of a photograph. The last test picks which of
 * several overlays takes the keyboard. The functions are called without an object and take what
 * they need as arguments, so no test depends on another.
 */
#include "capture/flows/SelectionGeometry.h"

#include <gtest/gtest.h>

using namespace pictavo;

TEST(SelectionGeometry, FinishedDragsBelowFivePointsCancelAndOthersAreClippedToTheirScreen) {
    const QRectF screen(0, 0, 1440, 900);
    struct Case {
        const char *name;
        QRectF drag;
        std::optional<QRectF> expected;
    };
    // The limit is inclusive and holds for both sides: 4.9 is refused without being rounded up,
    // and one long side does not save a thin drag. Clipping moves only the edges that lie outside:
    // x from -30 to 20 becomes 0 to 20, so the width falls from 50 to 20.
    const Case cases[] = {
        {"click", QRectF(100, 100, 0, 0), std::nullopt},
        {"4 x 100", QRectF(100, 100, 4, 100), std::nullopt},
        {"100 x 4.9", QRectF(100, 100, 100, 4.9), std::nullopt},
        {"5 x 5", QRectF(100, 100, 5, 5), QRectF(100, 100, 5, 5)},
        {"640 x 480", QRectF(100, 100, 640, 480), QRectF(100, 100, 640, 480)},
        {"past the right and bottom", QRectF(1400, 850, 200, 200), QRectF(1400, 850, 40, 50)},
        {"past the left", QRectF(-30, 10, 50, 50), QRectF(0, 10, 20, 50)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SelectionGeometry::finishedArea(c.drag, screen), c.expected) << c.name;
    // A second screen to the right clips to its own frame.
    EXPECT_EQ(
        SelectionGeometry::finishedArea(QRectF(1400, 10, 100, 100), QRectF(1440, 0, 800, 600)),
        QRectF(1440, 10, 60, 100));
}

TEST(SelectionGeometry, SpannedRectangleIsTheSameFromEveryCorner) {
    const QRectF expected(10, 20, 30, 40);
    // The four pairs are the two diagonals, each dragged in both directions, so width and height
    // must come out positive whichever corner the drag began at.
    for (auto [a, b] :
         {std::pair{QPointF(10, 20), QPointF(40, 60)}, std::pair{QPointF(40, 60), QPointF(10, 20)},
          std::pair{QPointF(40, 20), QPointF(10, 60)}, std::pair{QPointF(10, 60), QPointF(40, 20)}})
        EXPECT_EQ(SelectionGeometry::spanned(a, b), expected);
}

TEST(SelectionGeometry, DimmingLeavesExactlyTheHoleUncovered) {
    const QSizeF view(200, 100);
    const auto full = SelectionGeometry::dimBands(view, std::nullopt);
    EXPECT_EQ(full[0], QRectF(0, 0, 200, 100));
    // Without a hole the first band alone covers the view, and the other three must be empty so
    // that nothing is dimmed twice.
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(full[i].isEmpty());

    // One hole lies in the middle and two sit in opposite corners, where some of the bands around
    // the hole have no area left.
    for (const QRectF hole :
         {QRectF(50, 30, 40, 20), QRectF(0, 0, 10, 10), QRectF(190, 90, 10, 10)}) {
        const auto bands = SelectionGeometry::dimBands(view, hole);
        // Every sample point is covered by exactly one band, or by none inside the hole.
        for (double y = 0.5; y < 100; y += 1)
            for (double x = 0.5; x < 200; x += 1) {
                // Samples lie at half points because QRectF::contains counts the edges as inside:
                // on a whole coordinate, two bands that share an edge would both be counted.
                int covering = 0;
                for (const QRectF &b : bands)
                    covering += b.contains(x, y);
                ASSERT_EQ(covering, hole.contains(x, y) ? 0 : 1) << x << "," << y;
            }
    }
}

TEST(SelectionGeometry, LabelSitsRightOfTheSelectionAndNeverBelowTheBottomMargin) {
    const QSizeF view(1440, 900), text(60, 14);
    // Fractions are cut off, not rounded: 640.9 reads as 640.
    EXPECT_EQ(SelectionGeometry::labelText(QRectF(100, 100, 640.9, 480.2)), "640 × 480");
    struct Case {
        const char *name;
        QRectF selection;
        QRectF expected;
    };
    // The label starts 8 points right of the selection (100 + 640 + 8 = 748) and is 10 wider and 6
    // higher than its text. In the second case its bottom would be 890 + 26 = 916, past the limit
    // of 896, so its top moves up to 896 - 20 = 876.
    const Case cases[] = {
        // The label's bottom 26 points under the selection's bottom edge.
        {"free", QRectF(100, 100, 640, 480), QRectF(748, 580 + 26 - 20, 70, 20)},
        // Near the bottom it stays 4 points above the view's edge.
        {"near the bottom", QRectF(100, 700, 640, 190), QRectF(748, 900 - 4 - 20, 70, 20)},
        {"at the bottom", QRectF(100, 700, 640, 200), QRectF(748, 876, 70, 20)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SelectionGeometry::labelRect(c.selection, text, view), c.expected) << c.name;
}

TEST(SelectionGeometry, PhotographPixelsScaleRoundOutwardsAndClip) {
    struct Case {
        const char *name;
        QRectF rect, screen;
        QSize photo;
        std::optional<QRect> expected;
    };
    // The scale is the photograph's size over the screen's, here 1440 / 720 = 2, and the screen's
    // origin is subtracted first, so x 1500 on a screen that starts at 1440 is pixel 60. Rounding
    // outwards takes 10.3 to 30.5 as 10 to 31, which is 21 pixels. An empty photograph gives no
    // rectangle.
    const Case cases[] = {
        {"1x",
         QRectF(100, 100, 640, 480),
         QRectF(0, 0, 1440, 900),
         {1440, 900},
         QRect(100, 100, 640, 480)},
        {"2x: 100 x 50 points are 200 x 100 pixels",
         QRectF(10, 20, 100, 50),
         QRectF(0, 0, 720, 450),
         {1440, 900},
         QRect(20, 40, 200, 100)},
        {"second screen's own origin",
         QRectF(1500, 10, 100, 100),
         QRectF(1440, 0, 800, 600),
         {800, 600},
         QRect(60, 10, 100, 100)},
        {"fractional points grow to whole pixels",
         QRectF(10.3, 10.3, 20.2, 20.2),
         QRectF(0, 0, 1440, 900),
         {1440, 900},
         QRect(10, 10, 21, 21)},
        {"beyond the display is clipped",
         QRectF(1400, 850, 100, 100),
         QRectF(0, 0, 1440, 900),
         {1440, 900},
         QRect(1400, 850, 40, 50)},
        {"wholly outside",
         QRectF(2000, 0, 10, 10),
         QRectF(0, 0, 1440, 900),
         {1440, 900},
         std::nullopt},
        {"no photograph", QRectF(0, 0, 10, 10), QRectF(0, 0, 1440, 900), {0, 0}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SelectionGeometry::photographPixels(c.rect, c.screen, c.photo), c.expected)
            << c.name;
}

// Each overlay reaches 2 points past its screen; the first whose frame holds the pointer takes
// the keyboard, so near the seam of two screens the first screen's overlay does, 2 points into
// the second screen. Off every frame (or on a frame's far edge only) the first one does.
TEST(SelectionGeometry, TheFirstOverlayWhoseGrownFrameHoldsThePointerTakesTheKeyboard) {
    EXPECT_EQ(SelectionGeometry::overlayFrame(QRectF(960, 0, 960, 1080)),
              QRectF(958, -2, 964, 1084));
    // The grown frames span x from -2 to 962 and from 958 to 1922, so they overlap between 958 and
    // 962.
    const std::vector<QRectF> frames = {SelectionGeometry::overlayFrame(QRectF(0, 0, 960, 1080)),
                                        SelectionGeometry::overlayFrame(QRectF(960, 0, 960, 1080))};
    struct Case {
        QPointF pointer;
        std::size_t key;
    };
    // At x 961 both frames hold the pointer and the first wins. At 962 the first frame's far edge
    // no longer counts, so the second takes over. At 1922 neither holds it and the choice falls
    // back to 0.
    const Case cases[] = {
        {{500, 500}, 0},  {{1300, 500}, 1}, {{960, 500}, 0}, {{961, 500}, 0},   {{962, 500}, 1},
        {{1921, 500}, 1}, {{1922, 500}, 0}, {{-2, -2}, 0},   {{3000, 3000}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SelectionGeometry::keyOverlay(frames, c.pointer), c.key)
            << c.pointer.x() << "," << c.pointer.y();
    // Screens listed right one first: the right overlay's frame reaches 2 points into the left.
    const std::vector<QRectF> rightFirst = {frames[1], frames[0]};
    // List order decides, not position: 959 lies in both frames, while 957 is only in the left
    // one, which is now at index 1.
    EXPECT_EQ(SelectionGeometry::keyOverlay(rightFirst, {959, 500}), 0u);
    EXPECT_EQ(SelectionGeometry::keyOverlay(rightFirst, {957, 500}), 1u);
    // With no frames there is no first overlay to fall back on, so the answer is empty and not 0.
    EXPECT_EQ(SelectionGeometry::keyOverlay({}, {0, 0}), std::nullopt);
}
