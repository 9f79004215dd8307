/*
 * Checks how changes to the shadow settings of a CanvasFraming land in its shadow list, its flags
 * and its canvas size. Each test fills a framing by hand, calls one static CardShadows setter and
 * reads the framing back. The CardRefresh result tells the caller how much to update: redraw for
 * an opacity, relayout for the switch or a new list, none for input that was refused.
 */
#include "canvas/layout/CardShadows.h"
#include "document/payload/CanvasFraming.h"

#include <cmath>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

ShadowSpec withOpacity(double o) {
    ShadowSpec s;
    s.opacity = o;
    s.blur = 40;
    return s;
}

TEST(CardShadows, OpacityClampsAndShapesTheFirstShadow) {
    struct Case {
        double given, stored, first;
    };
    // At 1 and 0 the stored and shaped values agree; only 0.5, which gives 0.75, tells them apart.
    for (const Case &c : {Case{1.5, 1, 1}, Case{0.5, 0.5, 0.75}, Case{-2, 0, 0}}) {
        CanvasFraming f;
        f.bgShadowSpecs = {withOpacity(0.1), withOpacity(0.1)};
        EXPECT_EQ(CardShadows::setBgShadowOpacity(f, c.given), CardRefresh::redraw);
        EXPECT_EQ(f.bgShadowOpacity, c.stored) << c.given;
        EXPECT_EQ(f.bgShadowSpecs[0].opacity, c.first) << c.given;
        EXPECT_EQ(f.bgShadowSpecs[1].opacity, 0.1) << c.given;
    }
    CanvasFraming f;
    f.bgShadowSpecs.clear();
    CardShadows::setBgShadowOpacity(f, 0.3);
    EXPECT_TRUE(f.bgShadowSpecs.empty());
    // NaN cannot be clamped, so it must leave the earlier 0.3 in place.
    EXPECT_EQ(CardShadows::setBgShadowOpacity(f, std::nan("")), CardRefresh::none);
    EXPECT_EQ(f.bgShadowOpacity, 0.3);
}

TEST(CardShadows, SwitchOnMakesSomethingVisibleOnlyWhenAsked) {
    CanvasFraming f;
    f.bgShadowSpecs = {withOpacity(0), withOpacity(0)};
    f.bgShadowsOn = false;
    EXPECT_EQ(CardShadows::setBgShadowsOn(f, true, true), CardRefresh::relayout);
    EXPECT_TRUE(f.bgShadowsOn);
    EXPECT_EQ(f.bgShadowSpecs[0].opacity, 0.5);
    EXPECT_EQ(f.bgShadowSpecs[1].opacity, 0);

    f.bgShadowSpecs.clear();
    CardShadows::setBgShadowsOn(f, true, false);
    EXPECT_TRUE(f.bgShadowSpecs.empty());
    CardShadows::setBgShadowsOn(f, true, true);
    ASSERT_EQ(f.bgShadowSpecs.size(), 1u);
    EXPECT_EQ(f.bgShadowSpecs[0].opacity, 0.5);
    EXPECT_EQ(f.bgShadowSpecs[0].offsetY, 6);
    EXPECT_EQ(f.bgShadowSpecs[0].blur, 8);
    // Switching off keeps the list, so the shadow's settings survive.
    CardShadows::setBgShadowsOn(f, false, true);
    EXPECT_FALSE(f.bgShadowsOn);
    EXPECT_EQ(f.bgShadowSpecs.size(), 1u);
}

TEST(CardShadows, ListReplacementReleasesAnAutomaticCanvasSize) {
    for (bool sizeMode : {false, true}) {
        CanvasFraming f;
        f.bgSizeMode = sizeMode;
        f.bgCanvasSize = QSizeF(800, 600);
        EXPECT_EQ(CardShadows::setBgShadowSpecsDirect(f, {withOpacity(0.3)}),
                  CardRefresh::relayout);
        EXPECT_EQ(f.bgShadowSpecs.size(), 1u);
        EXPECT_EQ(f.bgCanvasSize.has_value(), sizeMode);
    }
}

} // namespace
} // namespace pictavo
