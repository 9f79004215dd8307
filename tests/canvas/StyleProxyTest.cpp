/*
 * Builds annotations from the style defaults and checks which of them each tool takes. proxy()
 * feeds a point, a colour, a width of 6 and a style to StyleProxy::build; where a tool should not
 * take a default, the annotation's own value must remain. newCounter and newPencil are tested
 * apart because they make placed annotations, and a placed counter takes defaults that build
 * leaves out. The last test draws a rectangle with pointer events to check the same rule through
 * the controller.
 */
#include "canvas/interaction/StyleProxy.h"
#include "InteractionTestSupport.h"
#include "document/presets/NextAnnotationStyleFields.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// A style in which every default differs from the annotation's own default, so that a field
// taken by the wrong tool shows.
NextAnnotationStyle busyStyle() {
    NextAnnotationStyle s;
    s.styleOpacity = 0.8;
    s.styleBlurScale = 12;
    s.styleKnockout = true;
    ShadowSpec shadow;
    shadow.blur = 5;
    s.styleShadows = {shadow};
    // Off while a shadow is present, so the list and its switch can be seen to carry over
    // separately.
    s.styleShadowsOn = false;
    s.styleSmartInvert.sensitivity = 80;
    s.styleOutlineWidth = 5;
    s.styleOutlineColor = Color::rgba(0, 1, 0);
    s.styleOutlineKind = 2;
    s.styleOutline2Width = 7;
    s.styleHeadEnd = 2;
    s.styleFontWeight = 0.9;
    s.styleCornerRadius = 8;
    s.styleDashStyle = 1;
    s.styleShadowStrength = 0.7;
    s.styleHalftoneStyle = 3;
    s.styleHalftoneDotSize = 14;
    s.styleHalftoneOn = true;
    s.styleMosaicStyle = 2;
    s.styleArcStart = 90;
    s.styleArcEnd = 180;
    s.styleFillColor = Color::rgba(0, 0, 1);
    // styleFilled is left unset, so a filled text can only owe it to this flag.
    s.styleTextBox = true;
    s.styleIsSquare = true;
    s.styleMagnification = 4;
    s.styleVertical = true;
    s.styleCalloutOval = true;
    s.styleLineJump = true;
    s.styleCounterShape = 2;
    s.styleSmoothing = 0.9;
    return s;
}

// The style argument is made anew for each call that leaves it out, so no test can alter the style
// another one sees.
Annotation proxy(Tool tool, QPointF p = {3, 4}, const NextAnnotationStyle &s = busyStyle()) {
    return StyleProxy::build(tool, p, Color::rgba(0.2, 0.4, 0.6), 6, s);
}

TEST(StyleProxy, EveryStyleDefaultHasItsTakers) {
    std::vector<std::string> missing;
    // Walks the full list of style fields, so a field added there without an entry in takersOf
    // fails this test by name.
    next_annotation_style_fields::forEach([&](const char *name, auto, auto) {
        if (!StyleProxy::takersOf(name))
            missing.push_back(name);
    });
    // front() on an empty vector would be undefined, but the streamed message is evaluated only
    // when the check fails, and then there is at least one name.
    EXPECT_TRUE(missing.empty()) << missing.front();
}

TEST(StyleProxy, SelectAndPenCarryOnlyTheCommonFields) {
    for (Tool tool : {Tool::select, Tool::pen}) {
        const Annotation a = proxy(tool);
        EXPECT_EQ(a.tool, tool);
        EXPECT_EQ(a.start, QPointF(3, 4));
        EXPECT_EQ(a.end, QPointF(3, 4));
        EXPECT_EQ(a.mcpIdentity->uid, 0);
        EXPECT_EQ(a.color, Color::rgba(0.2, 0.4, 0.6));
        EXPECT_EQ(a.lineWidth, 6);
        EXPECT_EQ(a.opacity, 0.8);
        EXPECT_EQ(a.blurPixelScale, 12);
        EXPECT_TRUE(a.knockout);
        EXPECT_EQ(a.shadows.size(), 1u);
        EXPECT_FALSE(a.shadowsOn);
        EXPECT_EQ(a.smartInvert.sensitivity, 80);
        EXPECT_TRUE(a.dashed); // from the dash style, for every tool
        // No shape, line, text or outline styling.
        const Annotation plain(tool, {3, 4}, {3, 4}, Color::rgba(0.2, 0.4, 0.6));
        // Compared with a freshly made annotation, not with fixed numbers, so these checks hold if
        // those defaults change.
        EXPECT_EQ(a.outlineWidth, plain.outlineWidth);
        EXPECT_EQ(a.outlineColor, plain.outlineColor);
        EXPECT_EQ(a.headEnd, plain.headEnd);
        EXPECT_EQ(a.fontWeight, plain.fontWeight);
        EXPECT_EQ(a.cornerRadius, 3);
        // The number stays behind although the flag came from it: a styleDashStyle of 1 gives
        // dashed true and leaves dashStyle at 0.
        EXPECT_EQ(a.dashStyle, 0);
        EXPECT_EQ(a.shadowStrength, 0);
        EXPECT_EQ(a.halftoneStyle, 0);
        EXPECT_EQ(a.fillColor, std::nullopt);
        EXPECT_EQ(a.smoothing, 0.5);
        EXPECT_EQ(a.counterShape, 0);
        EXPECT_EQ(a.calloutTail, QPointF(0, 0));
    }
}

TEST(StyleProxy, ToolSpecificFields) {
    struct Case {
        const char *name;
        Tool tool;
        std::function<void(const Annotation &)> check;
    };
    const std::vector<Case> cases = {
        {"ellipse carries the arc", Tool::ellipse,
         [](const Annotation &a) {
             EXPECT_EQ(a.arcStart, 90);
             EXPECT_EQ(a.arcEnd, 180);
             EXPECT_EQ(a.cornerRadius, 8);
         }},
        {"rect keeps the full arc", Tool::rect,
         [](const Annotation &a) {
             // 0 to 360 is the annotation's own full turn; the style's 90 to 180 must not reach a
             // rectangle.
             EXPECT_EQ(a.arcStart, 0);
             EXPECT_EQ(a.arcEnd, 360);
             EXPECT_EQ(a.outline2Width, 7);
             EXPECT_EQ(a.headEnd, 0);
         }},
        {"arrow takes line and outline fields", Tool::arrow,
         [](const Annotation &a) {
             EXPECT_EQ(a.headEnd, 2);
             EXPECT_TRUE(a.lineJump);
             EXPECT_EQ(a.outlineWidth, 5);
             // The style asks for 7, so 0 shows that an arrow takes the first outline but not the
             // second.
             EXPECT_EQ(a.outline2Width, 0);
             EXPECT_EQ(a.dashStyle, 1);
             EXPECT_EQ(a.shadowStrength, 0.7);
             EXPECT_EQ(a.fillColor, std::nullopt);
             EXPECT_EQ(a.cornerRadius, 3);
             EXPECT_TRUE(a.halftoneOn);
         }},
        {"blur: halftone look but off, its mosaic", Tool::blur,
         [](const Annotation &a) {
             EXPECT_EQ(a.halftoneStyle, 3);
             EXPECT_EQ(a.halftoneDotSize, 14);
             // styleHalftoneOn is true in the style, so the look is copied here without its
             // switch.
             EXPECT_FALSE(a.halftoneOn);
             EXPECT_EQ(a.mosaicStyle, 2);
             EXPECT_EQ(a.shadowStrength, 0);
         }},
        {"text: box from the text box default", Tool::text,
         [](const Annotation &a) {
             EXPECT_TRUE(a.filled);
             EXPECT_EQ(a.fontWeight, 0.9);
             EXPECT_TRUE(a.vertical);
             EXPECT_EQ(a.outlineWidth, 5);
             EXPECT_EQ(a.outline2Width, 0);
             EXPECT_EQ(a.fontSize, 24);
         }},
        {"callout: tail 74 points down", Tool::callout,
         [](const Annotation &a) {
             // The tail hangs below the point: 4 + 74 = 78, with x unchanged.
             EXPECT_EQ(a.calloutTail, QPointF(3, 78));
             EXPECT_TRUE(a.calloutOval);
             EXPECT_FALSE(a.vertical);
         }},
        {"spotlight: fixed opacity, square", Tool::spotlight,
         [](const Annotation &a) {
             // Replaces the style's 0.8, which the select and pen tools do take.
             EXPECT_EQ(a.opacity, 0.55);
             EXPECT_TRUE(a.isSquare);
             EXPECT_EQ(a.cornerRadius, 8);
         }},
        {"magnifier: fixed width, both frames", Tool::magnifier,
         [](const Annotation &a) {
             // The width passed in is 6, so the 3 comes from the tool itself.
             EXPECT_EQ(a.lineWidth, 3);
             EXPECT_EQ(a.magnification, 4);
             EXPECT_EQ(a.outlineWidth, 5);
             // The second frame mirrors the first, in width, colour and kind. Its own default of 7
             // is not used.
             EXPECT_EQ(a.outline2Width, 5);
             EXPECT_EQ(a.outline2Color, Color::rgba(0, 1, 0));
             EXPECT_EQ(a.outline2Kind, 2);
         }},
        {"counter takes none of the counter defaults", Tool::counter,
         [](const Annotation &a) {
             // The style holds shape 2 and isSquare true, and build ignores both for a counter.
             // newCounter is the call that takes them.
             EXPECT_EQ(a.counterShape, 0);
             EXPECT_FALSE(a.isSquare);
             EXPECT_FALSE(a.filled);
         }},
    };
    for (const Case &c : cases) {
        // Names the case in each failure, since the checks fail at lines inside the lambdas.
        SCOPED_TRACE(c.name);
        c.check(proxy(c.tool));
    }
    // A second point shows that the tail is relative to it: 50 + 74 = 124.
    EXPECT_EQ(proxy(Tool::callout, {100, 50}).calloutTail, QPointF(100, 124));
}

TEST(StyleProxy, ShapeFilledAndMagnifierOutlineRules) {
    struct Fill {
        const char *name;
        std::function<void(NextAnnotationStyle &)> set;
        bool filled;
    };
    // Each entry sets one thing on an untouched style, since busyStyle() already has a fill colour
    // and would make every rectangle filled. Gradient 0 counts as a fill because it is set,
    // whatever its value.
    const std::vector<Fill> fills = {
        {"nothing set, styleFilled off", [](NextAnnotationStyle &) {}, false},
        {"styleFilled on", [](NextAnnotationStyle &s) { s.styleFilled = true; }, true},
        {"fill colour", [](NextAnnotationStyle &s) { s.styleFillColor = Color::rgba(1, 1, 0); },
         true},
        {"fill gradient 0", [](NextAnnotationStyle &s) { s.styleFillGradient = 0; }, true},
        {"fill kind 2", [](NextAnnotationStyle &s) { s.styleFillKind = 2; }, true},
    };
    for (const Fill &f : fills) {
        NextAnnotationStyle s;
        f.set(s);
        EXPECT_EQ(proxy(Tool::rect, {0, 0}, s).filled, f.filled) << f.name;
    }
    // Widths of 0.5 and 0 are replaced by 4, while 0.6 and 9 are kept, which puts the limit
    // between 0.5 and 0.6. Both frames get the same result.
    for (auto [width, expected] : {std::pair{0.5, 4.0}, {0.6, 0.6}, {0.0, 4.0}, {9.0, 9.0}}) {
        NextAnnotationStyle s;
        s.styleOutlineWidth = width;
        const Annotation m = proxy(Tool::magnifier, {0, 0}, s);
        EXPECT_EQ(m.outlineWidth, expected) << width;
        EXPECT_EQ(m.outline2Width, expected) << width;
    }
}

TEST(StyleProxy, PlacedCounterAndPencilTakeTheirOwnDefaults) {
    NextAnnotationStyle s = busyStyle();
    // busyStyle() leaves group and scale alone, so they are set here to differ from a counter's
    // own values.
    s.styleCounterGroup = 2;
    s.styleCounterScale = 1.5;
    const Annotation counter = StyleProxy::newCounter({7, 8}, Color::rgba(0.2, 0.4, 0.6), 6, s);
    EXPECT_EQ(counter.tool, Tool::counter);
    EXPECT_EQ(counter.start, QPointF(7, 8));
    EXPECT_EQ(counter.counterGroup, 2);
    EXPECT_EQ(counter.counterShape, 2);
    EXPECT_EQ(counter.counterScale, 1.5);
    EXPECT_TRUE(counter.isSquare);
    EXPECT_EQ(counter.cornerRadius, 8);
    EXPECT_EQ(counter.fillColor, Color::rgba(0, 0, 1));
    EXPECT_EQ(counter.outline2Width, 7);
    // Line defaults stay out of a counter, though the style has a dash style of 1 and a head end
    // of 2.
    EXPECT_EQ(counter.dashStyle, 0);
    EXPECT_EQ(counter.headEnd, 0);

    const Annotation pencil = StyleProxy::newPencil({7, 8}, Color::rgba(0.2, 0.4, 0.6), 6, s);
    // The stroke starts with the pressed point as its only entry.
    EXPECT_EQ(pencil.points, std::vector<QPointF>{QPointF(7, 8)});
    EXPECT_EQ(pencil.lineWidth, 6);
    EXPECT_EQ(pencil.dashStyle, 1);
    EXPECT_TRUE(pencil.dashed);
    EXPECT_EQ(pencil.smoothing, 0.9);
    EXPECT_EQ(pencil.outlineWidth, 5);
    EXPECT_EQ(pencil.outline2Width, 7);
    EXPECT_EQ(pencil.shadowStrength, 0.7);
    EXPECT_EQ(pencil.counterGroup, 0);
    EXPECT_EQ(pencil.headEnd, 0);
    EXPECT_EQ(pencil.fillColor, std::nullopt);
}

TEST(StyleProxy, DrawnRectangleIgnoresTheArcDefaults) {
    CanvasDocument doc = test::bareDocument();
    CanvasViewState view;
    PointerController pointer(doc, view);
    pointer.tool = Tool::rect;
    // Would cut the rectangle's outline to a partial arc if the drawing path copied it.
    pointer.style.styleArcStart = 90;
    PointerEvent e;
    e.doc = e.view = {20, 20};
    // Press, drag and release must come in this order; the annotation is looked for only after the
    // release.
    pointer.mouseDown(e);
    e.doc = e.view = {120, 90};
    pointer.mouseDragged(e);
    pointer.mouseUp(e);
    // Fatal on purpose: the next lines index element 0, which must exist.
    ASSERT_EQ(doc.annotations().size(), 1u);
    EXPECT_EQ(doc.annotations()[0].arcStart, 0);
    EXPECT_EQ(doc.annotations()[0].arcEnd, 360);
}

} // namespace
} // namespace pictavo
