/*
 * Checks how a gradient's colour stops are read, sorted, sampled at a position and turned into Qt
 * gradient stops. Most cases feed in awkward stops: out of order, sharing a location, missing
 * components, outside 0 to 1 or not a number. The sampling and sorting tests tell stops apart by
 * colour, so a wrong order shows up as a wrong colour.
 */
#include "document/paint/GradientSpecOps.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace pictavo;

namespace {

// The location comes before the alpha, which is last so that it can default to opaque.
GradientStop stop(double r, double g, double b, double loc, double a = 1) {
    return GradientStop{{r, g, b, a}, loc};
}

// The tight tolerance allows only for rounding in double arithmetic.
void expectColor(const Color &c, double r, double g, double b, double a, const char *what) {
    EXPECT_NEAR(c.red, r, 1e-12) << what;
    EXPECT_NEAR(c.green, g, 1e-12) << what;
    EXPECT_NEAR(c.blue, b, 1e-12) << what;
    EXPECT_NEAR(c.alpha, a, 1e-12) << what;
}

} // namespace

TEST(GradientSpecOps, ColourAtPositionInterpolatesBetweenNeighboursAndClamps) {
    // Stops given out of order: sorting puts 0.2 first.
    const GradientSpec spec{{stop(0, 0, 1, 0.8, 0.5), stop(1, 0, 0, 0.2)}};
    // At 0.35 the position is (0.35 - 0.2) / 0.6 = 0.25 of the way from red to blue, giving red
    // 0.75, blue 0.25 and alpha 1 - 0.25 × 0.5 = 0.875. Positions before 0.2 or after 0.8 take the
    // nearest stop unchanged.
    struct Case {
        double x;
        double r, g, b, a;
    } const cases[] = {
        {0.1, 1, 0, 0, 1},
        {0.2, 1, 0, 0, 1},
        {0.9, 0, 0, 1, 0.5},
        {0.5, 0.5, 0, 0.5, 0.75},
        {0.35, 0.75, 0, 0.25, 0.875},
        {-3, 1, 0, 0, 1},
        {7, 0, 0, 1, 0.5},
    };
    for (const auto &c : cases)
        expectColor(color(spec, c.x), c.r, c.g, c.b, c.a, std::to_string(c.x).c_str());
}

TEST(GradientSpecOps, DegenerateSpecsAnswerWithoutDividingByZero) {
    expectColor(color(GradientSpec{}, 0.5), 0x8E / 255.0, 0x8E / 255.0, 0x93 / 255.0, 1,
                "no stops: system gray");
    expectColor(color(GradientSpec{{stop(0.2, 0.4, 0.6, 0.7)}}, 0.1), 0.2, 0.4, 0.6, 1, "one stop");

    // Every stop at one location: the interval is taken as 1e-9, the answer stays finite.
    const GradientSpec same{{stop(1, 0, 0, 0.5), stop(0, 1, 0, 0.5), stop(0, 0, 1, 0.5)}};
    // Covers a position before, at and after the shared location.
    for (double x : {0.0, 0.5, 1.0}) {
        const Color c = color(same, x);
        EXPECT_TRUE(std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue));
    }
    expectColor(color(same, 0.5), 1, 0, 0, 1, "at the shared location: the first");
    expectColor(color(same, 0.9), 0, 0, 1, 1, "past it: the last");
}

// Colour entries may be fewer than four: absent red, green or blue reads as 0 and absent alpha as
// 1, so an empty list is opaque black.
TEST(GradientSpecOps, StopColourReadsMissingEntriesAsOpaqueBlack) {
    expectColor(color(GradientStop{{0.1, 0.2, 0.3}, 0}), 0.1, 0.2, 0.3, 1, "three entries");
    expectColor(color(GradientStop{{}, 0}), 0, 0, 0, 1, "empty");
    expectColor(color(GradientStop{{0.5}, 0}), 0.5, 0, 0, 1, "one entry");

    const GradientStop made = makeGradientStop(Color::rgba(0.3, 0.45, 0.98), 0.45);
    EXPECT_EQ(made.rgba, (std::vector<double>{0.3, 0.45, 0.98, 1}));
    EXPECT_EQ(made.loc, 0.45);
    const GradientStop fromQt = makeGradientStop(QColor(255, 0, 0, 128), 1);
    ASSERT_EQ(fromQt.rgba.size(), 4u);
    EXPECT_NEAR(fromQt.rgba[0], 1, 1e-4); // Qt keeps 16 bits per component
    EXPECT_NEAR(fromQt.rgba[3], 128 / 255.0, 1e-4);
}

TEST(GradientSpecOps, SortIsStableAtEqualLocations) {
    const GradientSpec spec{
        {stop(1, 0, 0, 0.5), stop(0, 0, 0, 0), stop(0, 1, 0, 0.5), stop(0, 0, 1, 0.5)}};
    // Three stops share 0.5 and differ only in colour, so an unstable sort would show as swapped
    // colours. The black stop at 0 moves to the front.
    const auto s = sorted(spec);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].loc, 0);
    EXPECT_EQ(s[1].rgba[0], 1); // red, green, blue in their given order
    EXPECT_EQ(s[2].rgba[1], 1);
    EXPECT_EQ(s[3].rgba[2], 1);
}

TEST(GradientSpecOps, QtStopsAreClampedOrderedAndKeepHardEdges) {
    EXPECT_FALSE(nsGradient(GradientSpec{}).has_value());

    // One stop becomes two of the same colour at 0 and 1, a plain fill.
    const auto single = nsGradient(GradientSpec{{stop(0, 1, 0, 0.3)}});
    ASSERT_TRUE(single && single->size() == 2);
    EXPECT_EQ((*single)[0].first, 0.0);
    EXPECT_EQ((*single)[1].first, 1.0);
    EXPECT_EQ((*single)[0].second, (*single)[1].second);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Five stops go in and five must come out. -0.5 is clamped to 0 and 1.7 to 1, and the NaN stop
    // has to land ahead of the two at 0.5.
    const auto stops =
        nsGradient(GradientSpec{{stop(1, 0, 0, -0.5), stop(0, 1, 0, 0.5), stop(0, 0, 1, 0.5),
                                 stop(1, 1, 1, 1.7), stop(0, 0, 0, nan)}});
    ASSERT_TRUE(stops && stops->size() == 5);
    for (int i = 0; i < stops->size(); ++i) {
        EXPECT_GE((*stops)[i].first, 0.0);
        EXPECT_LE((*stops)[i].first, 1.0);
        if (i > 0) {
            // Positions must rise strictly, so the stops that share 0.5 are set slightly apart.
            EXPECT_GT((*stops)[i].first, (*stops)[i - 1].first) << i; // nothing merged away
        }
    }
    // The gap between them stays below the tolerance of 1e-5, and green still comes before blue as
    // given, so the edge looks hard.
    EXPECT_NEAR((*stops)[2].first, 0.5, 1e-5); // the green, blue edge stays at 0.5
    EXPECT_NEAR((*stops)[3].first, 0.5, 1e-5);
    EXPECT_EQ((*stops)[2].second, QColor(0, 255, 0));
    EXPECT_EQ((*stops)[3].second, QColor(0, 0, 255));
    EXPECT_EQ((*stops)[4].first, 1.0);
}
