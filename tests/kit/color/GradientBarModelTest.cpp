/*
 * Drives the gradient bar's model with presses, drags, typed locations and edits, without a
 * widget. A press on the bar adds a stop and one on the marker strip below selects a stop; after
 * either, drags move the selected stop until mouseUp. The selection is an index into stops sorted
 * by location, so it has to follow its stop when an edit reorders them.
 */
#include "kit/color/gradient/GradientBarModel.h"

#include "document/paint/GradientSpecOps.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;

namespace {

// An 8-point margin on each side leaves the 272, so location 0.25 stands at x = 8 + 68 = 76.
constexpr double W = 288; // the bar is 272 wide

GradientStop stop(double r, double g, double b, double loc) {
    return makeGradientStop(Color::rgba(r, g, b, 1), loc);
}

GradientBarModel threeStops() {
    GradientBarModel m;
    m.setStops({stop(1, 0, 0, 0), stop(0, 1, 0, 0.5), stop(0, 0, 1, 1)});
    return m;
}

} // namespace

TEST(GradientBarModel, FewerThanTwoStopsGiveBlueAndPurple) {
    for (std::size_t n : {0u, 1u}) {
        GradientBarModel m;
        // A lone stop is replaced, not completed: neither its colour nor its location 0.4 survives
        // in the default pair.
        m.setStops(std::vector<GradientStop>(n, stop(0.1, 0.2, 0.3, 0.4)));
        ASSERT_EQ(m.stops().size(), 2u);
        EXPECT_EQ(m.stops()[0].rgba, (std::vector<double>{0, 0x7A / 255.0, 1, 1}));
        EXPECT_EQ(m.stops()[0].loc, 0);
        EXPECT_EQ(m.stops()[1].rgba,
                  (std::vector<double>{0xAF / 255.0, 0x52 / 255.0, 0xDE / 255.0, 1}));
        EXPECT_EQ(m.stops()[1].loc, 1);
        EXPECT_EQ(m.selected(), 0);
    }
}

TEST(GradientBarModel, StopsAreSortedStablyAndNaNReadsAsZero) {
    GradientBarModel m;
    // NaN has no order among numbers, so it needs a value before sorting; as 0 it brings the green
    // stop to the front.
    m.setStops({stop(1, 0, 0, 0.7), stop(0, 1, 0, std::nan("")), stop(0, 0, 1, 0.7)});
    ASSERT_EQ(m.stops().size(), 3u);
    EXPECT_EQ(m.stops()[0].loc, 0);
    EXPECT_EQ(m.stops()[1].rgba[0], 1); // equal locations keep their order
    EXPECT_EQ(m.stops()[2].rgba[2], 1);
}

TEST(GradientBarModel, ClickOnTheBarAddsTheGradientsOwnColour) {
    GradientBarModel m = threeStops();
    // Copied before the press, because the new stop becomes part of the gradient its colour is
    // compared with.
    const GradientSpec before = m.spec();
    const double x = GradientBarModel::stopX(0.25, W);
    const auto press = m.mouseDown({x, 31}, W); // y 31 is still the bar
    EXPECT_TRUE(press.selected);
    EXPECT_TRUE(press.changed);
    ASSERT_EQ(m.stops().size(), 4u);
    EXPECT_EQ(m.selected(), 1);
    const GradientStop &added = m.stops()[1];
    EXPECT_NEAR(added.loc, 0.25, 1e-12);
    const Color want = color(before, 0.25);
    EXPECT_NEAR(added.rgba[0], want.red, 1e-12);
    EXPECT_NEAR(added.rgba[1], want.green, 1e-12);
    EXPECT_TRUE(m.dragging());
    // The same press drags the new stop.
    EXPECT_TRUE(m.mouseDragged({GradientBarModel::stopX(0.3, W), 31}, W));
    EXPECT_NEAR(m.stops()[1].loc, 0.3, 1e-12);
}

TEST(GradientBarModel, MarkerStripSelectsWithinNinePoints) {
    struct Case {
        double dx, y;
        int stops;    // count after the press
        int selected; // -1: nothing happened
    } cases[] = {
        {0, 32, 3, 1},
        {9, 40, 3, 1},
        {9.5, 40, 3, -1},
        {20, 50, 3, -1},
        // A stop added where one stands is selected itself, after the one already there.
        {0, 31, 4, 2},
    };
    for (const Case &c : cases) {
        GradientBarModel m = threeStops();
        // Selecting the last stop first tells a miss, which leaves 2, from a hit on the middle
        // stop. The stop added in the last case also gets index 2, and there the count of 4 shows
        // the difference.
        m.setSelected(2);
        const auto press = m.mouseDown({GradientBarModel::stopX(0.5, W) + c.dx, c.y}, W);
        EXPECT_EQ(int(m.stops().size()), c.stops) << c.dx << "," << c.y;
        EXPECT_EQ(press.selected, c.selected >= 0) << c.dx << "," << c.y;
        EXPECT_EQ(m.selected(), c.selected >= 0 ? c.selected : 2) << c.dx << "," << c.y;
    }
}

TEST(GradientBarModel, DraggedStopsStayBetweenTheirNeighbours) {
    // A dragged stop keeps 0.0001 from each neighbour, so a drag cannot reorder stops: the first
    // one, pulled far right, stops at 0.5 - 0.0001 = 0.4999. The outer stops can still reach 0 and
    // 1.
    struct Case {
        int stop;
        double x;
        double loc;
    } cases[] = {
        {1, -500, 0.0001}, {1, 5000, 0.9999}, {0, -500, 0.0}, {2, 5000, 1.0}, {0, 5000, 0.4999},
    };
    for (const Case &c : cases) {
        GradientBarModel m = threeStops();
        // y 40 lies in the marker strip, so this press takes hold of the existing stop and adds
        // none.
        m.mouseDown({GradientBarModel::stopX(m.stops()[std::size_t(c.stop)].loc, W), 40}, W);
        ASSERT_EQ(m.selected(), c.stop);
        m.mouseDragged({c.x, 40}, W);
        EXPECT_DOUBLE_EQ(m.stops()[std::size_t(c.stop)].loc, c.loc) << c.stop << " " << c.x;
        m.mouseUp();
        EXPECT_FALSE(m.mouseDragged({0, 40}, W));
    }
}

TEST(GradientBarModel, TypedLocationKeepsTheMovedStopSelected) {
    GradientBarModel m;
    m.setStops({stop(1, 0, 0, 0), stop(0, 1, 0, 0.3), stop(0, 0, 1, 0.6), stop(1, 1, 1, 1)});
    m.setSelected(2);
    // Unlike a drag, a typed location may meet or pass a neighbour. Blue goes from 0.6 to 0.3 and
    // sorts after green, so it keeps index 2; finding it again by location alone could pick green.
    ASSERT_TRUE(m.setSelectedLoc(0.3)); // where the green stop already stands
    EXPECT_EQ(m.stops()[std::size_t(m.selected())].rgba[2], 1); // still the blue stop
    m.setSelectedColor(Color::rgba(1, 1, 0, 1));
    EXPECT_EQ(m.stops()[1].rgba, (std::vector<double>{0, 1, 0, 1})); // green untouched
    // Beyond the ends: clamped and re-sorted.
    m.setSelectedLoc(1.5);
    EXPECT_EQ(m.selected(), 2); // before the white stop, which it reached
    EXPECT_EQ(m.stops()[2].rgba, (std::vector<double>{1, 1, 0, 1}));
    EXPECT_EQ(m.stops()[2].loc, 1.0);
}

TEST(GradientBarModel, DeletingKeepsTwoStopsAndMovesTheSelectionBack) {
    GradientBarModel m = threeStops();
    m.setSelected(2);
    EXPECT_TRUE(m.deleteSelected());
    EXPECT_EQ(m.selected(), 1);
    EXPECT_FALSE(m.deleteSelected());
    EXPECT_EQ(m.stops().size(), 2u);
    // -1 stands for no selection, and both edits then refuse and return false.
    m.setSelected(-1);
    EXPECT_FALSE(m.setSelectedColor(Color::rgba(0, 0, 0, 1)));
    EXPECT_FALSE(m.setSelectedLoc(0.5));
}

TEST(GradientBarModel, ColourEditTakesTheColoursAlpha) {
    GradientBarModel m;
    m.setStops({makeGradientStop(Color::rgba(1, 0, 0, 0.5), 0.2), stop(0, 0, 1, 1)});
    m.setSelectedColor(Color::rgba(0, 1, 0, 1));
    EXPECT_EQ(m.stops()[0].rgba, (std::vector<double>{0, 1, 0, 1}));
    EXPECT_EQ(m.stops()[0].loc, 0.2);
}
