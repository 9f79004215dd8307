/*
 * Pins how a canvas takes in a FramingState and gives one back. Applying cleans up the state:
 * unknown codes, colours with too few components and out-of-range numbers are replaced or clamped,
 * and numbers that are not finite fall back to defaults. The state itself keeps whatever it holds,
 * so a state comes back equal from currentFramingState only if its values were already in range.
 * Several tests apply to a canvas that has been changed first, so a value left over from before
 * would show.
 */
#include "PayloadTestSupport.h"

#include "document/payload/CanvasFraming.h"
#include "document/payload/FramingState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pictavo;

TEST(CanvasFraming, NewCanvasStartsWithPaddingAndOneSoftShadow) {
    const CanvasFraming c;
    EXPECT_EQ(c.bgPadding, 64);
    EXPECT_EQ(c.bgShadow, 0.45);
    ASSERT_EQ(c.bgShadowSpecs.size(), 1u);
    // The layer agrees with the legacy formula tested below, fed with strength 0.45 and opacity
    // 0.5: offset 2 + 14 * 0.45 = 8.3, blur 8 + 40 * 0.45 = 26, opacity 1 - 0.5 * 0.5 = 0.75.
    const ShadowSpec &s = c.bgShadowSpecs[0];
    EXPECT_EQ(s.type, ShadowSpec::Kind::drop);
    EXPECT_EQ(s.opacity, 0.75);
    EXPECT_EQ(s.offsetY, 8.3);
    EXPECT_EQ(s.blur, 26);
    EXPECT_EQ(c.bgColor, Color::rgba(0.96, 0.96, 0.96, 1));
    EXPECT_TRUE(c.imageColor.isNeutral());
    EXPECT_FALSE(c.bgHalftone.on);

    // Its state differs from the one an empty JSON object reads as.
    const FramingState current = c.currentFramingState();
    EXPECT_EQ(current.padding, 64);
    EXPECT_TRUE(current.shadowSpecs);
    EXPECT_FALSE(current.imageColor); // neutral adjustment: absent
    // A halftone is reported even while it is off, unlike the neutral colour adjustment.
    EXPECT_TRUE(current.halftone);
    EXPECT_TRUE(current.insetColor.empty());
    EXPECT_EQ(current.canvasW, 0);
}

TEST(CanvasFraming, ApplyingBringsValuesIntoRange) {
    FramingState s;
    s.kind = 9;
    s.frame = 8;
    // A colour needs four components. The background colour with three falls back to red, while
    // the inset colour with three becomes no colour at all. The second inset colour has its four
    // and passes unchanged.
    s.color = {1, 0, 0};
    s.insetColor = {0, 1, 0};
    s.ins2Color = {0, 0, 1, 0.5};
    s.brightness = -3;
    s.scale = 0.01;
    s.cropT = -0.2;
    s.cropB = 2;
    s.cornerStyle = 7;
    s.frameColor = -2;
    s.insKind = 5;
    s.ins2Kind = 3;
    s.ins2W = -4;
    s.ins2Bright = 2;
    s.ins2Blur = -1;
    s.ins2Opacity = 1.5;
    s.cornerRadii = std::vector<double>{1, 2, 3};
    s.canvasW = 800;
    // A height this small makes the size unusable, and the good width of 800 is dropped with it.
    s.canvasH = 0.4;

    CanvasFraming c;
    c.applyFramingState(s);
    // Code 9 lies past the last kind, 6, so it becomes none instead of being clamped to a
    // neighbour.
    EXPECT_EQ(c.bgKind, BGKind::none);
    EXPECT_EQ(c.bgFrame, FrameStyle::none);
    EXPECT_EQ(c.bgColor, Color::systemRed());
    EXPECT_FALSE(c.bgInsetColor);
    EXPECT_EQ(c.bgInset2Color, Color::rgba(0, 0, 1, 0.5));
    EXPECT_EQ(c.bgBrightness, -1);
    EXPECT_EQ(c.bgScale, 0.1);
    EXPECT_EQ(c.bgCropTop, 0);
    EXPECT_EQ(c.bgCropBottom, 0.9);
    // Corner styles are clamped to 1 through 3: here 7 becomes 3, and further down -1 becomes 1.
    EXPECT_EQ(c.bgCornerStyle, 3);
    EXPECT_EQ(c.bgFrameColor, 0);
    EXPECT_EQ(c.bgInsetKind, InsetKind::auto_);
    EXPECT_EQ(c.bgInset2Kind, InsetKind::mesh);
    EXPECT_EQ(c.bgInset2, 0);
    EXPECT_EQ(c.bgInset2Brightness, 1);
    EXPECT_EQ(c.bgInset2Blur, 0);
    EXPECT_EQ(c.bgInset2Opacity, 1);
    // Three radii are not a usable set; the list is taken only with four entries.
    EXPECT_FALSE(c.bgCornerRadii);
    EXPECT_FALSE(c.bgCanvasSize);

    // With the height and the radii repaired, the same canvas accepts both, so the earlier refusal
    // leaves nothing behind.
    s.canvasH = 600;
    s.cornerRadii = std::vector<double>{1, 2, 3, 4};
    s.cornerStyle = -1;
    c.applyFramingState(s);
    EXPECT_EQ(c.bgCanvasSize, QSizeF(800, 600));
    EXPECT_EQ(c.bgCornerRadii, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(c.bgCornerStyle, 1);
}

TEST(CanvasFraming, LegacyShadowBecomesOneLayerUnlessLayersAreGiven) {
    FramingState s;
    s.shadow = 0.5;
    s.shadowOpacity = 0.4;
    CanvasFraming c;
    c.applyFramingState(s);
    ASSERT_EQ(c.bgShadowSpecs.size(), 1u);
    const ShadowSpec &layer = c.bgShadowSpecs[0];
    EXPECT_DOUBLE_EQ(layer.offsetY, 2 + 14 * 0.5);
    EXPECT_DOUBLE_EQ(layer.blur, 8 + 40 * 0.5);
    // The 0.6 is 1 - shadowOpacity, so 0.4 gives 1 - 0.36 = 0.64.
    EXPECT_DOUBLE_EQ(layer.opacity, 1 - 0.6 * 0.6);
    EXPECT_EQ(layer.offsetX, 0);
    EXPECT_EQ(layer.contour, ShadowSpec::Contour::gaussian);
    EXPECT_FALSE(layer.useGlobalLight);
    EXPECT_EQ(c.bgShadowOpacity, 0.4);

    // The same state gives the same layers whatever the canvas held before.
    CanvasFraming other;
    // The conversion must read the opacity from the state, not the 0.9 the canvas still holds when
    // applying begins.
    other.bgShadowOpacity = 0.9;
    other.applyFramingState(s);
    EXPECT_EQ(other.bgShadowSpecs, c.bgShadowSpecs);

    // A strength this close to zero gives no layer, and the layer from the previous apply must go
    // too.
    s.shadow = 0.01;
    c.applyFramingState(s);
    EXPECT_TRUE(c.bgShadowSpecs.empty());

    // A strength of 0.8 would make a layer of its own, but explicit layers take precedence and are
    // stored as given.
    s.shadow = 0.8;
    s.shadowSpecs = std::vector<ShadowSpec>{ShadowSpec::legacyDrop(1, 1, {1, 0, 0})};
    c.applyFramingState(s);
    EXPECT_EQ(c.bgShadowSpecs, *s.shadowSpecs);
}

// Both values are moved off their defaults first: an absent optional must reset the canvas, not
// leave it alone.
TEST(CanvasFraming, AbsentAdjustmentsApplyAsNeutralAndOff) {
    CanvasFraming c;
    c.imageColor.brightness = 0.3;
    c.bgHalftone.on = true;
    c.applyFramingState(FramingState{});
    EXPECT_TRUE(c.imageColor.isNeutral());
    EXPECT_EQ(c.bgHalftone, HalftoneSpec{});
}

TEST(CanvasFraming, InRangeStateSurvivesApplyAndTakeBack) {
    FramingState s = test::distinctFramingState();
    // Bring the distinct values into the ranges applying keeps.
    s.kind = 6;
    s.frame = 5;
    s.insKind = 2;
    s.ins2Kind = 4;
    s.cropT = 0.1;
    s.cropB = 0.2;
    s.cropL = 0.3;
    s.cropR = 0.4;
    s.brightness = 0.5;
    s.ins2Bright = -0.5;
    s.ins2Opacity = 0.25;
    s.cornerStyle = 2;
    CanvasFraming c;
    // The comparison covers the whole state, so a field that is applied but not read back, or the
    // reverse, fails here.
    c.applyFramingState(s);
    EXPECT_EQ(c.currentFramingState(), s);
}

TEST(CanvasFraming, UnusablePlacementNumbersAreRefusedOnApplying) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    FramingState s;
    s.padding = nan;
    s.inset = inf;
    s.corner = -inf;
    s.alignX = nan;
    s.alignY = 1e300;
    s.edgeMargin = -1e300;
    s.scale = nan;
    s.rotation = inf;
    s.yaw = nan;
    s.pitch = -1e300;
    s.offsetX = 1e300;
    s.offsetY = nan;
    s.ins2W = nan;
    s.cropL = nan;
    s.ratio = inf;
    // One infinite side voids the whole canvas size, although 600 is fine by itself.
    s.canvasW = inf;
    s.canvasH = 600;
    s.cornerRadii = std::vector<double>{nan, 1e300, -inf, 4};

    CanvasFraming c;
    c.applyFramingState(s);
    // Not a number: the value a new canvas starts with.
    EXPECT_EQ(c.bgPadding, 64);
    EXPECT_EQ(c.bgInset, 0);
    // Minus infinity gives the starting corner of 12, not the lower limit that a huge finite
    // negative number is clamped to.
    EXPECT_EQ(c.bgCorner, 12);
    EXPECT_EQ(c.bgAlignX, 0.5);
    EXPECT_EQ(c.bgScale, 1);
    EXPECT_EQ(c.bgRotation, 0);
    EXPECT_EQ(c.bgYaw, 0);
    EXPECT_EQ(c.bgOffsetY, 0);
    EXPECT_EQ(c.bgInset2, 0);
    EXPECT_EQ(c.bgCropLeft, 0);
    EXPECT_EQ(c.bgRatio, 0);
    EXPECT_FALSE(c.bgCanvasSize);
    // Absurd but finite: kept within the coordinate limit.
    EXPECT_EQ(c.bgAlignY, 1e7);
    EXPECT_EQ(c.bgEdgeMargin, -1e7);
    EXPECT_EQ(c.bgPitch, -1e7);
    EXPECT_EQ(c.bgOffsetX, 1e7);
    // Radii are treated one by one: entries that are not finite become 0, 1e300 is clamped and 4
    // stays, so the list keeps its four entries.
    EXPECT_EQ(c.bgCornerRadii, (std::vector<double>{0, 1e7, 0, 4}));
}
