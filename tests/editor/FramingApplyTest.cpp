/*
 * Checks how a framing preset is captured from a canvas and written back to it. Each test sets
 * values on the live CanvasFraming, applies a preset or moves the card through FramingApply, and
 * compares the framing or the drawn position of an annotation before and after. Two hooks connect
 * the fixture to the code under test: one tells whether video mode is on, the other counts
 * refreshes. Presets saved by name go through the shared PresetStore, so they outlive the canvas
 * they came from.
 */
#include "editor/framing/FramingApply.h"
#include "EditorTestSupport.h"
#include "canvas/layout/CardLayout.h"
#include "document/presets/PresetStore.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace pictavo {
namespace {

// The hooks capture this object and read its members when called, so a test can switch video on
// after construction. The canvas comes first because FramingApply keeps a reference to it.
struct Framed {
    std::unique_ptr<CanvasView> canvas = test::openCanvas(test::plainCapture());
    bool video = false;
    int refreshes = 0;
    FramingApply framing{*canvas, {[this] { return video; }, [this] { ++refreshes; }}};
    CanvasFraming &f() { return canvas->document().framing; }
    // Where a document point is drawn on the output canvas.
    QPointF canvasPoint(QPointF p) {
        // The layout and the content rectangle are read on each call, so the same document point
        // can give another canvas point once the framing has changed.
        const CanvasDocument &doc = canvas->document();
        return doc.layout().toCanvas(p, doc.effectiveContentRect());
    }
};

TEST(FramingApply, CaptureThenApplyChangesOnlyTheFourExceptions) {
    Framed c;
    CanvasFraming &f = c.f();
    f.bgKind = BGKind::solid;
    f.bgColor = Color::rgba(0.1, 0.2, 0.3, 1);
    f.bgPadding = 48;
    f.bgInset = 6;
    f.bgInsetColor = Color::rgba(1, 1, 1, 0.5);
    f.bgInsetKind = InsetKind::gradient;
    f.bgCorner = 18;
    f.bgCornerStyle = 2;
    f.bgFrameColor = 3;
    f.bgAlignX = 0.3;
    f.bgRotation = 0.2;
    f.bgYaw = 0.1;
    f.bgCropTop = 0.1;
    f.bgHalftone.dotSize = 12; // configured, but off
    f.bgInset2 = 5;
    f.bgInset2Color = Color::rgba(0, 1, 0, 1);
    ShadowSpec s;
    s.blur = 33;
    f.bgShadowSpecs = {s};
    c.canvas->lightBrightness = 0.4;
    // This has to be a copy: f refers to the live framing, which the apply rewrites.
    const CanvasFraming before = f;

    c.framing.applyFraming(c.framing.currentFraming("same"));

    // A preset does not bring back the second outline (width 0, no colour), the gradient kind of
    // the first outline, or a halftone that was configured but off. Everything else must survive
    // the round trip.
    CanvasFraming expected = before;
    expected.bgHalftone = HalftoneSpec{};
    expected.bgInset2 = 0;
    expected.bgInset2Color.reset();
    expected.bgInsetKind = InsetKind::solid;
    EXPECT_TRUE(f == expected);
    EXPECT_EQ(f.bgCropTop, 0.1);
    EXPECT_EQ(f.bgOffsetX, before.bgOffsetX);
    // The light belongs to the canvas view and not to CanvasFraming, so the comparison above does
    // not cover it.
    EXPECT_EQ(c.canvas->lightBrightness, 0.4);
    EXPECT_EQ(c.refreshes, 1);
}

TEST(FramingApply, LegacyShadowAndItsOpacity) {
    Framed c;
    FramingPreset p;
    p.shadow = 0.5;
    p.shadowOpacity = 0.5;
    c.framing.applyFraming(p);
    // One strength number becomes one full shadow layer. The preset's shadowOpacity goes to the
    // card's overall shadow opacity and is not multiplied into the layer's 0.75.
    ASSERT_EQ(c.f().bgShadowSpecs.size(), 1u);
    const ShadowSpec &s = c.f().bgShadowSpecs[0];
    EXPECT_EQ(s.offsetX, 0);
    EXPECT_EQ(s.offsetY, 9);
    EXPECT_EQ(s.blur, 28);
    EXPECT_EQ(s.opacity, 0.75);
    EXPECT_EQ(c.f().bgShadowOpacity, 0.5);

    // A list in the preset wins with its own opacities.
    ShadowSpec own;
    own.opacity = 0.2;
    // The strength of 0.5 is still set here, so two layers instead of one show that the list was
    // used.
    p.shadowSpecs = std::vector<ShadowSpec>{own, own};
    c.framing.applyFraming(p);
    ASSERT_EQ(c.f().bgShadowSpecs.size(), 2u);
    EXPECT_EQ(c.f().bgShadowSpecs[0].opacity, 0.2);
    // A strength this close to zero counts as no shadow, and the layers of the previous apply are
    // removed too.
    p.shadow = 0.005;
    p.shadowSpecs.reset();
    c.framing.applyFraming(p);
    EXPECT_TRUE(c.f().bgShadowSpecs.empty());
}

TEST(FramingApply, RotationKeepsAnnotationsOnTheirCanvasPoints) {
    Framed c;
    c.f().bgKind = BGKind::solid;
    c.f().bgPadding = 40;
    c.canvas->document().setAnnotations({test::arrowAt({100, 80}, {200, 150})});
    const QPointF before = c.canvasPoint(c.canvas->document().annotations()[0].start);
    const QSizeF canvasBefore = c.canvas->document().layout().canvas;
    FramingPreset p = c.framing.currentFraming("turned");
    p.rotation = std::numbers::pi / 4;
    c.framing.applyFraming(p);
    EXPECT_NEAR(c.f().bgRotation, std::numbers::pi / 4, 1e-12);
    // The canvas has grown, so the layout did change and the equal points below are not simply the
    // result of nothing happening.
    EXPECT_GT(c.canvas->document().layout().canvas.width(), canvasBefore.width());
    // The start is read again from the document, because its document coordinates may have been
    // rewritten to hold the point in place on the canvas.
    const QPointF after = c.canvasPoint(c.canvas->document().annotations()[0].start);
    EXPECT_NEAR(after.x(), before.x(), 1e-9);
    EXPECT_NEAR(after.y(), before.y(), 1e-9);
}

// Alignment, ratio, pan and offset belong to the placement and stay as they were. Padding is not
// part of it, so the preset's 10 still arrives.
TEST(FramingApply, VideoModeKeepsPlacement) {
    Framed c;
    c.video = true;
    CanvasFraming &f = c.f();
    f.bgAlignX = 0.2, f.bgAlignY = 0.7, f.bgRatio = 1.5, f.bgPanX = 0.1, f.bgPanY = 0.9;
    f.bgOffsetX = 12, f.bgOffsetY = -4;
    FramingPreset p;
    p.alignX = 0.9, p.alignY = 0.1, p.ratio = 0.5, p.panX = 0.6, p.panY = 0.3;
    p.offsetX = 99, p.offsetY = 99, p.padding = 10;
    c.framing.applyFraming(p);
    EXPECT_EQ(f.bgAlignX, 0.2);
    EXPECT_EQ(f.bgAlignY, 0.7);
    EXPECT_EQ(f.bgRatio, 1.5);
    EXPECT_EQ(f.bgPanX, 0.1);
    EXPECT_EQ(f.bgPanY, 0.9);
    EXPECT_EQ(f.bgOffsetX, 12);
    EXPECT_EQ(f.bgOffsetY, -4);
    EXPECT_EQ(f.bgPadding, 10);
}

// Numbers out of range go to the nearest limit, for example corner style 7 to 3 and 0 to 1. An
// unknown kind becomes none, and a value that is not finite is skipped so that the canvas keeps
// its own.
TEST(FramingApply, OutOfRangeAndBrokenValues) {
    struct Case {
        const char *name;
        std::function<void(FramingPreset &)> set;
        std::function<void(const CanvasFraming &)> check;
    };
    const double nan = std::nan("");
    const std::vector<Case> cases = {
        {"corner style 7", [](FramingPreset &p) { p.cornerStyle = 7; },
         [](const CanvasFraming &f) { EXPECT_EQ(f.bgCornerStyle, 3); }},
        {"corner style 0", [](FramingPreset &p) { p.cornerStyle = 0; },
         [](const CanvasFraming &f) { EXPECT_EQ(f.bgCornerStyle, 1); }},
        {"frame colour -2", [](FramingPreset &p) { p.frameColor = -2; },
         [](const CanvasFraming &f) { EXPECT_EQ(f.bgFrameColor, 0); }},
        {"three-component colour",
         [](FramingPreset &p) {
             // A colour needs four components. With three it is not read as blue but replaced by
             // the fallback red.
             p.bgColor = {0, 0, 1};
         },
         [](const CanvasFraming &f) { EXPECT_EQ(f.bgColor, Color::systemRed()); }},
        {"depth below 0", [](FramingPreset &p) { p.depth = -3; },
         [](const CanvasFraming &f) { EXPECT_EQ(f.bgDepth, 0); }},
        {"brightness 4", [](FramingPreset &p) { p.brightness = 4; },
         [](const CanvasFraming &f) { EXPECT_EQ(f.bgBrightness, 1); }},
        {"unknown kind", [](FramingPreset &p) { p.bgKind = 77; },
         [](const CanvasFraming &f) { EXPECT_EQ(f.bgKind, BGKind::none); }},
        {"padding NaN keeps the canvas's", [nan](FramingPreset &p) { p.padding = nan; },
         [](const CanvasFraming &f) { EXPECT_EQ(f.bgPadding, 33); }},
        {"rotation infinite keeps the canvas's", [](FramingPreset &p) { p.rotation = INFINITY; },
         [](const CanvasFraming &f) { EXPECT_EQ(f.bgRotation, 0); }},
        {"NaN shadow opacity keeps the canvas's",
         [nan](FramingPreset &p) { p.shadowOpacity = nan; },
         [](const CanvasFraming &f) { EXPECT_EQ(f.bgShadowOpacity, 0.5); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Framed c;
        // The canvas starts at 33 so that the NaN case has a known value to keep. The preset gets
        // 33 as well before the case makes its own change, so the other cases leave the padding
        // alone.
        c.f().bgPadding = 33;
        FramingPreset p;
        p.padding = 33;
        k.set(p);
        c.framing.applyFraming(p);
        k.check(c.f());
    }
}

// With a selection the annotation keeps its document point and travels with the card. With none
// its document point is adjusted, so that it stays where it was on the canvas.
TEST(FramingApply, MoveCardWithAndWithoutSelection) {
    for (bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "selected" : "nothing selected");
        Framed c;
        c.f().bgKind = BGKind::solid;
        c.f().bgPadding = 60;
        c.canvas->document().setAnnotations({test::arrowAt({100, 80}, {200, 150})});
        if (selected)
            c.canvas->document().setSelection({0});
        const QPointF doc0 = c.canvas->document().annotations()[0].start;
        const QPointF before = c.canvasPoint(doc0);
        c.framing.debugMoveCard(0, 0, 10, 10);
        EXPECT_EQ(c.f().bgAlignX, 0);
        EXPECT_EQ(c.f().bgOffsetX, 10);
        EXPECT_EQ(c.f().bgOffsetY, 10);
        const QPointF after = c.canvasPoint(c.canvas->document().annotations()[0].start);
        if (selected) {
            EXPECT_EQ(c.canvas->document().annotations()[0].start, doc0);
            // This is a lower bound only, as the same call changes both the alignment and the
            // offset.
            EXPECT_GT(QLineF(before, after).length(), 10);
        } else {
            EXPECT_NEAR(after.x(), before.x(), 1e-9);
            EXPECT_NEAR(after.y(), before.y(), 1e-9);
        }
        EXPECT_EQ(c.refreshes, 1);
        // Each argument is judged on its own: the NaN alignment and the infinite offset are
        // dropped, while the valid offset of 3 in the same call is taken.
        c.framing.debugMoveCard(0.5, std::nan(""), INFINITY, 3);
        EXPECT_EQ(c.f().bgAlignY, 0);
        EXPECT_EQ(c.f().bgOffsetX, 10);
        EXPECT_EQ(c.f().bgOffsetY, 3);
    }
}

TEST(FramingApply, SaveAndApplyByName) {
    Framed c;
    c.f().bgPadding = 21;
    c.framing.debugSavePreset("twice");
    c.framing.debugSavePreset("twice");
    int count = 0;
    for (const FramingPreset &p : PresetStore::custom())
        count += p.name == "twice";
    // Saving does not replace an entry of the same name, so the store holds two of them
    // afterwards.
    EXPECT_EQ(count, 2);

    // A second canvas with another padding is used, so the 21 below can only have come from the
    // store.
    Framed other;
    other.f().bgPadding = 5;
    const CanvasFraming untouched = other.f();
    other.framing.debugApplyPreset("no such preset");
    EXPECT_TRUE(other.f() == untouched);
    other.framing.debugApplyPreset("twice");
    EXPECT_EQ(other.f().bgPadding, 21);
}

} // namespace
} // namespace pictavo
