/*
 * Checks the annotation the pointer controller hands out as the starting point for a new text. One
 * test compares it with a full list of expected values on an untouched canvas. The other calls the
 * text model's setters and reads the spec again, first with nothing selected and then with a text
 * selected. The model and the pointer share one style object in TextCanvas, which is the path from
 * a setter call to the next spec.
 */
#include "TextEditingTestSupport.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using SpecCanvas = test::TextCanvas;

TEST(DefaultTextSpec, AFreshCanvasStartsTextsFromTheRecordsDefaults) {
    SpecCanvas c;
    const Annotation spec = c.pointer.defaultTextSpec();
    // Every field a new text takes, spelled out; the record's own defaults for the rest.
    Annotation expected(Tool::text, QPointF(0, 0), QPointF(0, 0), Color::systemRed());
    expected.fontFamily.reset();
    expected.fontWeight = 0.4;
    expected.isItalic = false;
    expected.textAlign = 0;
    expected.textVAlign = 1;
    expected.lineSpacingMul = 1;
    expected.letterSpacing = 0;
    expected.textUnderline = 0;
    expected.vertical = false;
    expected.hasTextShadow = false;
    expected.filled = false;
    expected.textBoxStyle = 2;
    expected.textBoxPadX = -1;
    expected.textBoxPadY = -1;
    expected.opacity = 1;
    expected.shadowsOn = true;
    expected.shadowOpacity = 0.5;
    expected.fillOpacity = 1;
    expected.strokeEnabled = true;
    expected.strokeOpacity = 1;
    expected.cornerRadius = 8;
    expected.fontSize = 24;
    expected.textWrapWidth = 0;
    expected.textPathMode = 0;
    expected.autoContrastText = false;
    expected.rotationPivotX = 0.5;
    expected.rotationPivotY = 0.5;
    expected.lineWidth = 3;
    expected.smoothing = 0.5;
    expected.strokeEdges = 15;
    expected.arrowEndHead = true;
    expected.calloutTailWidth = 22;
    expected.hasTail = true;
    expected.animTOut = -1;
    EXPECT_EQ(spec, expected);
    // The spec has to carry an identity object, since the pointer is dereferenced here, and its
    // uid has to be 0.
    EXPECT_EQ(spec.mcpIdentity->uid, 0);
}

TEST(DefaultTextSpec, FollowsWhatTheSettersWroteWithNothingSelected) {
    SpecCanvas c;
    c.model.setFontFamily(QStringLiteral("DejaVu Serif"));
    c.model.setItalic(true);
    c.model.setTextBoxMode(3);
    // One value sets both paddings, but not equally: 10 gives 10 across and 6 down.
    c.model.setTextBoxPad(10);
    c.model.setAutoContrastText(true);
    Annotation spec = c.pointer.defaultTextSpec();
    EXPECT_EQ(spec.fontFamily, QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(spec.isItalic);
    EXPECT_TRUE(spec.filled);
    EXPECT_EQ(spec.textBoxStyle, 3);
    EXPECT_DOUBLE_EQ(spec.textBoxPadX, 10);
    EXPECT_DOUBLE_EQ(spec.textBoxPadY, 6);
    EXPECT_TRUE(spec.autoContrastText);
    // Mode 0 clears only the filled flag. The style stays at 3, so the box look chosen earlier is
    // not lost when the box is turned off.
    c.model.setTextBoxMode(0);
    spec = c.pointer.defaultTextSpec();
    EXPECT_FALSE(spec.filled);
    EXPECT_EQ(spec.textBoxStyle, 3);

    // With a text selected the defaults stay, and the next text's defaults never start on a path.
    SpecCanvas s;
    // A second canvas is needed because the first already has italic in its defaults, which would
    // hide whether the selection kept the setter away from them.
    s.set({test::textAnnotation("x")}, {0});
    s.model.setItalic(true);
    s.model.setTextPathCurvature(2);
    EXPECT_FALSE(s.pointer.defaultTextSpec().isItalic);
    EXPECT_EQ(s.pointer.defaultTextSpec().textPathMode, 0);
}

} // namespace
} // namespace pictavo
