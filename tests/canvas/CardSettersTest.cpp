/*
 * Checks the edit functions for a card's framing by building a CanvasFraming, calling a setter and
 * comparing both the fields and the returned CardRefresh. Two rules run through the cases. An
 * input that is refused returns none and leaves the stored value, while an accepted one is clamped
 * into range first. A stored bgCanvasSize survives layout-changing edits when bgSizeMode is on,
 * and is otherwise dropped so that the canvas can follow the card again. Shadow edits and the bulk
 * applyBackgroundSettings call are held to their own variants of these rules.
 */
#include "canvas/layout/CardSetters.h"
#include "canvas/layout/BackgroundSettings.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardShadows.h"
#include "document/payload/CanvasFraming.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pictavo {
namespace {

using CardSetters::Outline;
// NaN compares unequal even to itself, so an equality check on a field also fails if this value
// slipped through into it.
const double setterNaN = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Padding differs from the other numeric setters here: NaN is not refused but stored as 0, and
// infinity becomes the upper bound 1e7, so the call reports relayout for every input in the table.
TEST(CardSetters, PaddingIsNeverNegativeAndFreesOnlyAnAutomaticSize) {
    struct Case {
        double given, stored;
        bool fixedMode, sizeKept;
    };
    for (const Case &c :
         {Case{-5, 0, false, false}, Case{setterNaN, 0, false, false}, Case{-5, 0, true, true},
          Case{24.5, 24.5, true, true}, Case{inf, 1e7, false, false}}) {
        CanvasFraming f;
        f.bgSizeMode = c.fixedMode;
        // A size is stored in both modes, so whether it is still there afterwards depends on
        // bgSizeMode alone.
        f.bgCanvasSize = QSizeF(800, 600);
        EXPECT_EQ(CardSetters::setBgPadding(f, c.given), CardRefresh::relayout);
        EXPECT_EQ(f.bgPadding, c.stored) << c.given;
        EXPECT_EQ(f.bgCanvasSize.has_value(), c.sizeKept) << c.given << " fixed " << c.fixedMode;
    }
}

// Opacity is held to 0..1, while depth has only its lower bound tested: 1.7 is stored as opacity 1
// but as depth 1.7.
TEST(CardSetters, OpacityAndDepthClampAndRefuseNonFinite) {
    struct Case {
        double given, opacity, depth;
    };
    for (const Case &c : {Case{1.7, 1, 1.7}, Case{-1, 0, 0}, Case{-3, 0, 0}, Case{0.4, 0.4, 0.4}}) {
        CanvasFraming f;
        EXPECT_EQ(CardSetters::setBgOpacity(f, c.given), CardRefresh::redraw);
        EXPECT_EQ(CardSetters::setBgDepth(f, c.given), CardRefresh::redraw);
        EXPECT_EQ(f.bgOpacity, c.opacity) << c.given;
        EXPECT_EQ(f.bgDepth, c.depth) << c.given;
    }
    // Starts from values other than those a clamp would give, so a refusal that still wrote 0 or 1
    // would be noticed.
    CanvasFraming f;
    f.bgOpacity = 0.3;
    f.bgDepth = 5;
    EXPECT_EQ(CardSetters::setBgOpacity(f, setterNaN), CardRefresh::none);
    EXPECT_EQ(CardSetters::setBgDepth(f, inf), CardRefresh::none);
    EXPECT_EQ(f.bgOpacity, 0.3);
    EXPECT_EQ(f.bgDepth, 5);
}

TEST(CardSetters, BackgroundFillsSetTheirKindAndDropWhatTheyReplace) {
    MeshSpec mesh;
    mesh.points = {MeshPoint{0, 0, 1, 0, 0}};
    CanvasFraming f;
    // Leftovers of two other fills. Choosing preset 3 must clear both, or stale custom stops or a
    // stale mesh would remain beside the new choice.
    f.bgMeshSpec = mesh;
    f.bgLinearStops = {GradientStop{{1, 0, 0, 1}, 0}, GradientStop{{0, 0, 1, 1}, 1}};
    CardSetters::setBgLinearGradient(f, 3);
    EXPECT_EQ(f.bgKind, BGKind::linearGradient);
    EXPECT_EQ(f.bgLinearGradient, 3);
    EXPECT_TRUE(f.bgLinearStops.empty());
    EXPECT_FALSE(f.bgMeshSpec);

    // Custom stops have no preset number, so the index changes from 3 to the customGradient
    // marker; a single stop is accepted.
    CardSetters::setBgLinearGradientStops(f, {GradientStop{{1, 1, 1, 1}, 0}});
    EXPECT_EQ(f.bgLinearGradient, CardSetters::customGradient);
    EXPECT_EQ(f.bgLinearStops.size(), 1u);

    // A custom mesh shares the kind BGKind::gradient with the numbered gradients. What tells them
    // apart is whether bgMeshSpec holds a value, which is why setBgGradient has to clear it
    // further down.
    CardSetters::setBgMesh(f, mesh);
    EXPECT_EQ(f.bgKind, BGKind::gradient);
    CardSetters::setBgColor(f, Color::rgba(0, 1, 0));
    EXPECT_EQ(f.bgKind, BGKind::solid);
    // Clearing the custom mesh leaves the kind alone.
    EXPECT_EQ(CardSetters::setBgMesh(f, std::nullopt), CardRefresh::relayout);
    EXPECT_EQ(f.bgKind, BGKind::solid);
    EXPECT_FALSE(f.bgMeshSpec);

    CardSetters::setBgMesh(f, mesh);
    CardSetters::setBgGradient(f, 7);
    EXPECT_EQ(f.bgKind, BGKind::gradient);
    EXPECT_EQ(f.bgGradient, 7);
    EXPECT_FALSE(f.bgMeshSpec);
}

TEST(CardSetters, RatioReshapesAFixedSizeAndOnlyFreesAnAutomaticOne) {
    CanvasFraming f;
    f.bgSizeMode = true;
    f.bgCanvasSize = QSizeF(1200, 900);
    // The width is kept and the height derived from it: 1200 / (16/9) = 675. The 50 x 50 layout
    // size plays no part while a size is stored.
    CardSetters::setBgRatio(f, 16.0 / 9, QSizeF(50, 50));
    EXPECT_EQ(*f.bgCanvasSize, QSizeF(1200, 675));
    CardSetters::setBgRatio(f, 0, QSizeF(50, 50)); // "automatic" keeps the fixed size
    EXPECT_EQ(*f.bgCanvasSize, QSizeF(1200, 675));
    EXPECT_EQ(f.bgRatio, 0);

    // A fixed mode without a stored size starts from the layout's width; the height is at least 1.
    f.bgCanvasSize.reset();
    // 300 / 5000 would be a height of 0.06, which is raised to 1 so the canvas never collapses.
    CardSetters::setBgRatio(f, 5000, QSizeF(300, 200));
    EXPECT_EQ(*f.bgCanvasSize, QSizeF(300, 1));
    EXPECT_EQ(CardSetters::setBgRatio(f, setterNaN, QSizeF(300, 200)), CardRefresh::none);
    EXPECT_EQ(f.bgRatio, 5000);

    // Without the size mode a stored size is temporary, so any accepted ratio drops it. The
    // negative ratio is stored as 0, the automatic value.
    CanvasFraming a;
    a.bgCanvasSize = QSizeF(640, 480); // a crop's freeze
    CardSetters::setBgRatio(a, -2, QSizeF(100, 100));
    EXPECT_EQ(a.bgRatio, 0);
    EXPECT_FALSE(a.bgCanvasSize);
}

TEST(CardSetters, SizeModeFreezesTheLayoutAndAutomaticFreesIt) {
    CanvasFraming f;
    CardSetters::setBgSizeMode(f, true, QSizeF(700, 500));
    EXPECT_EQ(*f.bgCanvasSize, QSizeF(700, 500));
    // Switching on a mode that is already on must not take the layout's size again, or repeating
    // the call would overwrite the size the user fixed.
    CardSetters::setBgSizeMode(f, true, QSizeF(10, 10));
    EXPECT_EQ(*f.bgCanvasSize, QSizeF(700, 500)) << "a stored size stays";
    CardSetters::setBgSizeMode(f, false, QSizeF(10, 10));
    EXPECT_FALSE(f.bgCanvasSize);
}

// A missing side comes from the stored size, or from the layout if none is stored. A non-zero
// ratio then overrides one side: the width decides if given, otherwise the height does.
TEST(CardSetters, FixedSizeTakesTheGivenSidesAndKeepsTheRatio) {
    const std::optional<double> none;
    struct Case {
        const char *name;
        std::optional<QSizeF> stored;
        double ratio;
        std::optional<double> width, height;
        QSizeF expect;
    };
    const QSizeF layout(900, 600);
    // Worked values with a ratio: 1600 / (16/9) = 900, so the given height of 10 is ignored; 333 x
    // 2 = 666; 1002 / 4 = 250.5, which becomes 251, where rounding half to even would give 250.
    const Case cases[] = {
        {"width alone keeps the stored height", QSizeF(800, 500), 0, 1000.0, none, {1000, 500}},
        {"height alone from the layout", std::nullopt, 0, none, 300.0, {900, 300}},
        {"both sides", std::nullopt, 0, 640.0, 480.0, {640, 480}},
        {"sides below one point", QSizeF(800, 500), 0, 0.2, -40.0, {1, 1}},
        {"a typed width beats the height with a ratio",
         std::nullopt,
         16.0 / 9,
         1600.0,
         10.0,
         {1600, 900}},
        {"a height alone decides the width", std::nullopt, 2, none, 333.0, {666, 333}},
        {"rounded half away from zero", std::nullopt, 4, 1002.0, none, {1002, 251}},
        {"nothing given keeps the size", QSizeF(700, 400), 0, none, none, {700, 400}},
    };
    for (const Case &c : cases) {
        CanvasFraming f;
        f.bgCanvasSize = c.stored;
        f.bgRatio = c.ratio;
        EXPECT_EQ(CardSetters::setBgFixedSize(f, c.width, c.height, layout), CardRefresh::relayout)
            << c.name;
        // Setting a size also switches the mode on, even when neither side was given. Without
        // that, the next layout change would free the size again.
        EXPECT_TRUE(f.bgSizeMode) << c.name;
        EXPECT_EQ(f.bgCanvasSize, c.expect) << c.name;
    }
    CanvasFraming f;
    f.bgCanvasSize = QSizeF(800, 500);
    EXPECT_EQ(CardSetters::setBgFixedSize(f, setterNaN, none, layout), CardRefresh::none);
    EXPECT_EQ(CardSetters::setBgFixedSize(f, none, inf, layout), CardRefresh::none);
    EXPECT_EQ(f.bgCanvasSize, QSizeF(800, 500));
    EXPECT_FALSE(f.bgSizeMode) << "a refused size leaves the mode alone";
}

// The scale that fits is the smaller of (width - 128) / 1000 and (height - 128) / 800. It is
// applied only if below the current scale, and not below 0.1.
TEST(CardSetters, TightFitOnlyShrinksAFixedCanvasAndNeverBelowATenth) {
    const QRectF content(0, 0, 1000, 800);
    struct Case {
        const char *name;
        bool fixedMode, video;
        double scale;
        QSizeF canvas;
        double expected;
    };
    // Shadow-free card: margin 64 on each side.
    for (const Case &c : {
             // For 1128 x 500 the width would allow 1 but the height only 372 / 800 = 0.465. For
             // 200 x 376 the width gives 72 / 1000 = 0.072, raised to 0.1. At 100 x 100 the
             // margins alone exceed the canvas, so the scale stays instead of dropping to the
             // minimum. The 300 x 300 cases would shrink to 0.172 if the mode or the video did not
             // prevent it.
             Case{"shrinks to fit", true, false, 1, {1128, 500}, (500 - 128) / 800.0},
             Case{"never grows", true, false, 0.2, {4000, 4000}, 0.2},
             Case{"never below 0.1", true, false, 1, {200, 376}, 0.1},
             Case{"automatic mode", false, false, 1, {300, 300}, 1},
             Case{"video shown", true, true, 1, {300, 300}, 1},
             Case{"no room at all", true, false, 1, {100, 100}, 1},
         }) {
        CanvasFraming f;
        // The expected numbers rely on the plain margin of 64, so the framing must carry no
        // shadow.
        f.bgShadowSpecs.clear();
        f.bgSizeMode = c.fixedMode;
        f.bgCanvasSize = c.canvas;
        f.bgScale = c.scale;
        CardSetters::bumpSizeIfTight(f, content, c.canvas, c.video);
        EXPECT_NEAR(f.bgScale, c.expected, 1e-9) << c.name;
        EXPECT_GE(f.bgScale, 0.1) << c.name;
    }
}

// A crop freezes the canvas through the same bgCanvasSize field that holds a fixed size. Ending it
// may therefore clear the field only when the size mode is off.
TEST(CardSetters, EndingACropKeepsAFixedSize) {
    CanvasFraming fixed;
    fixed.bgSizeMode = true;
    fixed.bgCanvasSize = QSizeF(900, 600);
    CardSetters::commitCrop(fixed);
    EXPECT_EQ(*fixed.bgCanvasSize, QSizeF(900, 600));
    CanvasFraming automatic;
    automatic.bgCanvasSize = QSizeF(900, 600);
    EXPECT_EQ(CardSetters::commitCrop(automatic), CardRefresh::relayout);
    EXPECT_FALSE(automatic.bgCanvasSize);
}

TEST(CardSetters, OutlineColourAndFillsAffectOnlyTheirOutline) {
    CanvasFraming f;
    // A gradient left over from before: a plain colour has to reset both the index, to -1, and the
    // stops.
    f.bgInsetGradient = 4;
    f.bgInsetStops = {GradientStop{{1, 0, 0, 1}, 0}};
    CardSetters::setBgInsetColor(f, Outline::first, Color::rgba(1, 0, 0));
    EXPECT_EQ(f.bgInset, 12) << "a colour on a zero-width outline gives it a band";
    EXPECT_EQ(f.bgInsetKind, InsetKind::solid);
    EXPECT_EQ(f.bgInsetGradient, -1);
    EXPECT_TRUE(f.bgInsetStops.empty());

    // Removing the colour returns the kind to automatic but keeps the width, so the band of 12 is
    // given only when a colour is set on an outline without width.
    f.bgInset = 30;
    EXPECT_EQ(CardSetters::setBgInsetColor(f, Outline::first, std::nullopt), CardRefresh::redraw);
    EXPECT_EQ(f.bgInsetKind, InsetKind::auto_);
    EXPECT_EQ(f.bgInset, 30);
    EXPECT_FALSE(f.bgInsetColor);

    // Snapshot of the first outline. The edits that follow all go to the second one, so any
    // difference from this copy means a setter wrote to the wrong set of fields.
    const CanvasFraming before = f;
    CardSetters::setBgInsetColor(f, Outline::second, Color::rgba(0, 0, 1));
    CardSetters::setBgInsetMesh(f, Outline::second, 5);
    CardSetters::setBgInsetGradientStops(f, Outline::second, {GradientStop{{0, 0, 0, 1}, 0}});
    CardSetters::setBgInsetWidth(f, Outline::second, 40);
    CardSetters::setBgInsetBlur(f, Outline::second, -2);
    // The last fill set decides the kind. The mesh number 5 from the earlier call stays stored
    // although the gradient is now in use.
    EXPECT_EQ(f.bgInset2Kind, InsetKind::gradient);
    EXPECT_EQ(f.bgInset2Mesh, 5);
    EXPECT_EQ(f.bgInset2Gradient, CardSetters::customGradient);
    EXPECT_EQ(f.bgInset2, 40);
    EXPECT_EQ(f.bgInset2Blur, 0);
    EXPECT_EQ(f.bgInset, before.bgInset);
    EXPECT_EQ(f.bgInsetKind, before.bgInsetKind);
    EXPECT_EQ(f.bgInsetColor, before.bgInsetColor);
    EXPECT_EQ(f.bgInsetMesh, before.bgInsetMesh);
    EXPECT_EQ(f.bgInsetBlur, before.bgInsetBlur);

    MeshSpec mesh;
    mesh.points = {MeshPoint{}};
    CardSetters::setBgInsetMeshSpec(f, Outline::first, mesh);
    EXPECT_EQ(f.bgInsetKind, InsetKind::mesh);
    CardSetters::setBgInsetMeshSpec(f, Outline::first, std::nullopt);
    EXPECT_EQ(f.bgInsetKind, InsetKind::mesh) << "clearing the custom mesh keeps the kind";
    EXPECT_EQ(CardSetters::setBgInsetWidth(f, Outline::first, setterNaN), CardRefresh::none);
    EXPECT_EQ(f.bgInset, 30);
}

TEST(CardSetters, FrameChangesFreeOnlyAnAutomaticSize) {
    for (bool fixedMode : {false, true}) {
        CanvasFraming f;
        f.bgSizeMode = fixedMode;
        f.bgCanvasSize = QSizeF(500, 400);
        EXPECT_EQ(CardSetters::setBgFrame(f, FrameStyle::iphone), CardRefresh::relayout);
        // The landscape flag is stored whatever the frame is, and setting it does not switch the
        // frame.
        CardSetters::setBgIpadLandscape(f, true);
        EXPECT_EQ(f.bgFrame, FrameStyle::iphone);
        EXPECT_TRUE(f.bgIpadLandscape);
        EXPECT_EQ(f.bgCanvasSize.has_value(), fixedMode);
    }
}

TEST(CardSetters, HalftoneKeepsFiniteNumbers) {
    CanvasFraming f;
    // Bad numbers are handled field by field: the valid angle and switch from the same edit are
    // kept. One infinite component is enough to leave the whole foreground colour unset. A shadow
    // edit, by contrast, is rejected as a whole.
    CardSetters::setBgHalftone(f, [](HalftoneSpec &h) {
        h.on = true;
        h.dotSize = setterNaN;
        h.angle = 30;
        h.fg = std::vector<double>{inf, 0, 0, 1};
    });
    EXPECT_TRUE(f.bgHalftone.on);
    EXPECT_EQ(f.bgHalftone.dotSize, 8);
    EXPECT_EQ(f.bgHalftone.angle, 30);
    EXPECT_FALSE(f.bgHalftone.fg);
}

TEST(CardShadowEdits, AnEmptyListSeedsTheCardShadowBeforeTheEdit) {
    CanvasFraming f;
    f.bgShadowSpecs.clear();
    f.bgShadowOpacity = 0.5;
    f.bgCanvasSize = QSizeF(640, 480);
    ShadowSpec seen;
    // The callback only copies what it receives, so the values checked next are the seeded shadow
    // itself, before any edit. A strength of 0.5 gives an opacity of 0.75 here.
    EXPECT_EQ(CardShadows::setBgShadowFull(f, [&](ShadowSpec &s) { seen = s; }),
              CardRefresh::relayout);
    EXPECT_DOUBLE_EQ(seen.opacity, 0.75);
    EXPECT_EQ(seen.offsetX, 0);
    EXPECT_EQ(seen.offsetY, 8.3);
    EXPECT_EQ(seen.blur, 26);
    ASSERT_EQ(f.bgShadowSpecs.size(), 1u);
    EXPECT_FALSE(f.bgCanvasSize) << "an automatic canvas follows the shadow room";

    // Only the first entry is edited; a non-finite result changes nothing.
    f.bgShadowSpecs.push_back(f.bgShadowSpecs[0]);
    CardShadows::setBgShadowFull(f, [](ShadowSpec &s) { s.blur = 60; });
    EXPECT_EQ(f.bgShadowSpecs[0].blur, 60);
    EXPECT_EQ(f.bgShadowSpecs[1].blur, 26);
    // The edit must be checked before it is stored: the callback has already written NaN into the
    // shadow it was given, yet the list still holds 60.
    EXPECT_EQ(CardShadows::setBgShadowFull(f, [](ShadowSpec &s) { s.blur = setterNaN; }),
              CardRefresh::none);
    EXPECT_EQ(f.bgShadowSpecs[0].blur, 60);
}

// A zero offset has no direction, so neither function can work from the offset alone. Angles are
// in degrees, with 90 pointing towards positive y.
TEST(CardShadowEdits, AngleAndDistanceOfAShadowWithoutOffset) {
    ShadowSpec s;
    s.offsetX = s.offsetY = 0;
    CardShadows::setShadowAngle(s, 90);
    EXPECT_NEAR(s.offsetX, 0, 1e-12);
    EXPECT_NEAR(s.offsetY, 1, 1e-12) << "distance 1 in the new direction";

    ShadowSpec t;
    t.offsetX = t.offsetY = 0;
    CardShadows::setShadowDistance(t, 10, 180);
    EXPECT_NEAR(t.offsetX, -10, 1e-9) << "the angle control's value gives the direction";
    EXPECT_NEAR(t.offsetY, 0, 1e-9);
    // The offset is now (-10, 0), so its direction of 180 degrees is used and the passed angle 0
    // ignored. Only the length changes, from 10 to 4.
    CardShadows::setShadowDistance(t, 4, 0); // an offset of its own: its own direction
    EXPECT_NEAR(t.offsetX, -4, 1e-9);
    CardShadows::setShadowAngle(t, 0);
    EXPECT_NEAR(t.offsetX, 4, 1e-9);
}

// Out-of-range settings are clamped or replaced, not refused: crops end within 0 to 0.9, and the
// unknown frame number 9 gives no frame, even though one was set before.
TEST(BackgroundSettings, OneCallSetsTheFramingWithinRange) {
    CanvasFraming f;
    f.bgShadowOpacity = 0.5;
    f.bgSizeMode = true;
    f.bgInset2 = 20;
    f.bgInset2Kind = InsetKind::mesh;
    f.bgInset2Opacity = 0.2;
    f.bgYaw = 0.3;
    BackgroundSettings s;
    s.kind = BGKind::solid;
    s.padding = 48;
    s.shadow = 0.5;
    s.frame = 9;
    s.cornerRadii = std::vector<double>{1, 2, 3};
    s.scale = 0;
    s.cropTop = -1;
    s.cropRight = 3;
    s.brightness = 4;
    s.frameColor = -3;
    s.insetColor = Color::rgba(1, 0, 0);
    // Four valid radii are stored beforehand, so the three in the settings are seen to clear them
    // and not merely to be skipped.
    f.bgCornerRadii = std::vector<double>{4, 4, 8, 8};
    f.bgFrame = FrameStyle::macbook;
    EXPECT_EQ(applyBackgroundSettings(f, s), CardRefresh::relayout);
    EXPECT_EQ(f.bgKind, BGKind::solid);
    EXPECT_EQ(f.bgFrame, FrameStyle::none);
    EXPECT_FALSE(f.bgCornerRadii);
    EXPECT_EQ(f.bgScale, 0.1);
    EXPECT_EQ(f.bgCropTop, 0);
    EXPECT_EQ(f.bgCropRight, 0.9);
    EXPECT_EQ(f.bgBrightness, 1);
    EXPECT_EQ(f.bgFrameColor, 0);
    EXPECT_EQ(f.bgInsetKind, InsetKind::solid);
    ASSERT_EQ(f.bgShadowSpecs.size(), 1u);
    EXPECT_EQ(f.bgShadowSpecs[0].offsetX, 0);
    EXPECT_EQ(f.bgShadowSpecs[0].offsetY, 9);
    EXPECT_EQ(f.bgShadowSpecs[0].blur, 28);
    EXPECT_DOUBLE_EQ(f.bgShadowSpecs[0].opacity, 0.75);
    // Outline 2 reset; what the call does not name stays.
    EXPECT_EQ(f.bgInset2, 0);
    EXPECT_EQ(f.bgInset2Kind, InsetKind::auto_);
    EXPECT_EQ(f.bgInset2Opacity, 1);
    EXPECT_TRUE(f.bgSizeMode);
    EXPECT_EQ(f.bgYaw, 0.3);

    // A strength this close to zero empties the shadow list instead of storing a barely visible
    // entry.
    s.shadow = 0.01;
    s.cornerRadii = std::vector<double>{1, 2, 3, 4};
    applyBackgroundSettings(f, s);
    EXPECT_TRUE(f.bgShadowSpecs.empty());
    EXPECT_EQ(*f.bgCornerRadii, (std::vector<double>{1, 2, 3, 4}));
}

TEST(BackgroundSettings, NonFiniteNumbersKeepTheirFieldAndPaddingTakesZero) {
    CanvasFraming f;
    f.bgCorner = 18;
    f.bgCropLeft = 0.2;
    f.bgOffsetX = 14;
    f.bgShadowSpecs = {CanvasFraming::initialShadow()};
    f.bgCanvasSize = QSizeF(300, 200);
    BackgroundSettings s;
    s.padding = setterNaN;
    s.corner = inf;
    s.cropLeft = setterNaN;
    s.offsetX = -inf;
    s.shadow = setterNaN;
    s.scale = setterNaN;
    // One bad side rejects the size as a pair; the valid 100 is not combined with the old width.
    // The stored size also survives although the size mode is off and the padding is set in the
    // same call.
    s.canvasSize = QSizeF(setterNaN, 100);
    applyBackgroundSettings(f, s);
    EXPECT_EQ(f.bgPadding, 0);
    EXPECT_EQ(f.bgCorner, 18);
    EXPECT_EQ(f.bgCropLeft, 0.2);
    EXPECT_EQ(f.bgOffsetX, 14);
    // No scale was set beforehand, so this is the framing's default of 1. Treating NaN as a low
    // value would have given the minimum 0.1.
    EXPECT_EQ(f.bgScale, 1);
    EXPECT_EQ(f.bgShadowSpecs.size(), 1u);
    ASSERT_TRUE(f.bgCanvasSize);
    EXPECT_EQ(*f.bgCanvasSize, QSizeF(300, 200));
}

} // namespace
} // namespace pictavo
