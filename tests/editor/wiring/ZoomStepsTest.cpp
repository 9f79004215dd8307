/*
 * Pins down the zoom arithmetic with plain numbers and no window. Stepping and fitting return an
 * optional, empty when there is no usable answer, and otherwise stay between 0.05 and 10. The
 * label turns a magnification into percent text, and the debug factor has wider limits of its own.
 */
#include "editor/wiring/ZoomSteps.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pictavo {
namespace {

using Action = ZoomSteps::Action;

// The step factors are 1.25 and 0.8, each the inverse of the other. Results are held at the
// limits: 9 * 1.25 = 11.25 becomes 10, and 0.06 * 0.8 = 0.048 becomes 0.05. A step at a limit
// returns that limit, not an empty result.
TEST(ZoomSteps, StepsStayWithinFiveAndThousandPercent) {
    struct Case {
        Action action;
        double from;
        double to;
    } const cases[] = {
        {Action::zoomIn, 1, 1.25},   {Action::zoomIn, 9, 10},   {Action::zoomIn, 10, 10},
        {Action::zoomOut, 1, 0.8},   {Action::zoomOut, 0.06, 0.05},
        {Action::zoomOut, 0.05, 0.05}, {Action::actual, 0.3, 1}, {Action::actual, 7, 1},
    };
    for (const Case &c : cases) {
        const auto got = ZoomSteps::step(c.action, c.from);
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(got) << int(c.action) << " from " << c.from;
        EXPECT_DOUBLE_EQ(*got, c.to) << int(c.action) << " from " << c.from;
    }
    // Fitting depends on the view and canvas sizes, which step is not given.
    EXPECT_FALSE(ZoomSteps::step(Action::fit, 1));
}

TEST(ZoomSteps, FitTakesTheTighterSideLessFourPercentAndRefusesTinySizes) {
    // The sides give 1000 / 2000 = 0.5 and 800 / 1000 = 0.8; the smaller one times 0.96 is 0.48.
    EXPECT_DOUBLE_EQ(*ZoomSteps::fit({1000, 800}, {2000, 1000}), 0.48);
    EXPECT_DOUBLE_EQ(*ZoomSteps::fit({1000, 800}, {100, 100}), 7.68);
    // Held within the zoom limits.
    EXPECT_DOUBLE_EQ(*ZoomSteps::fit({1000, 800}, {10, 10}), 10);
    EXPECT_DOUBLE_EQ(*ZoomSteps::fit({2, 2}, {100000, 100000}), 0.05);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One bad side in either size is enough to refuse: 1 or less, or NaN. The 2 by 2 view above
    // still gets an answer.
    for (auto [visible, canvas] : {std::pair{QSizeF(1, 800), QSizeF(100, 100)},
                                   std::pair{QSizeF(800, 0.5), QSizeF(100, 100)},
                                   std::pair{QSizeF(800, 800), QSizeF(1, 100)},
                                   std::pair{QSizeF(800, 800), QSizeF(100, 0)},
                                   std::pair{QSizeF(nan, 800), QSizeF(100, 100)}})
        EXPECT_FALSE(ZoomSteps::fit(visible, canvas)) << visible.width() << "x" << visible.height();
}

// 0.125 is 12.5% and shows as 13%, 0.005 is 0.5% and shows as 1%, but 0.0049 falls short of the
// half and shows as 0%.
TEST(ZoomSteps, LabelRoundsHalvesAwayFromZero) {
    struct Case {
        double m;
        const char *text;
    } const cases[] = {{0.48, "48%"}, {0.96, "96%"}, {0.125, "13%"}, {0.005, "1%"},
                       {1, "100%"},   {10, "1000%"}, {0.0049, "0%"}, {1.2345, "123%"}};
    for (const Case &c : cases)
        EXPECT_EQ(ZoomSteps::label(c.m), QString::fromLatin1(c.text)) << c.m;
}

// Finite positive factors are held between 0.001 and 100, so 0.005 passes unchanged although
// normal zooming stops at 0.05. Infinity is refused, not held at 100.
TEST(ZoomSteps, DebugFactorRefusesNonsenseAndHoldsTheRest) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), 0.0, -1.0, inf, -inf})
        EXPECT_FALSE(ZoomSteps::debugFactor(bad)) << bad;
    EXPECT_DOUBLE_EQ(*ZoomSteps::debugFactor(0.005), 0.005);
    EXPECT_DOUBLE_EQ(*ZoomSteps::debugFactor(1e-9), 0.001);
    EXPECT_DOUBLE_EQ(*ZoomSteps::debugFactor(1e9), 100);
    EXPECT_DOUBLE_EQ(*ZoomSteps::debugFactor(37), 37);
}

} // namespace
} // namespace pictavo
