/*
 * Pins what PresetStyle::copyPresetStyle carries from one annotation to another, and where
 * contrastBW switches between black and white. The copy tests build their source from one shared
 * template that sets style fields and non-style fields alike, copy it onto a target in place, then
 * read the target back. A style field left behind or a non-style field carried along therefore
 * shows up as a mismatch. The contrast test needs no annotation and calls contrastBW on single
 * colours.
 */
#include "canvas/style/PresetStyle.h"
#include "document/Annotation.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

Annotation styledTemplate() {
    Annotation t(Tool::rect, QPointF(0, 0), QPointF(10, 10), Color::rgba(0, 0.5, 1));
    t.lineWidth = 7;
    t.fontFamily = "Serif";
    t.fontWeight = 0.4;
    t.textBoxStyle = 3;
    t.fillColor = Color::rgba(1, 1, 0);
    t.fillKind = 1;
    t.strokeOpacity = 0.5;
    t.outline2Width = 4;
    t.outlineAngle = 30;
    t.cornerRadius = 14;
    t.shadows = {ShadowSpec::legacyDrop(0.5, 0.5, {0, 0, 0})};
    t.halftoneOn = true;
    t.halftoneFade = 2;
    t.counterShape = 2;
    t.calloutTailWidth = 40;
    // Not style: must not travel.
    t.fontSize = 99;
    t.headEnd = 3;
    t.cornerStyles = {3, 3, 3, 3};
    t.starPoints = 9;
    t.rotation = 1;
    t.text = "template";
    return t;
}

} // namespace

TEST(PresetStyle, CopiesStyleAndLeavesEverythingElse) {
    const Annotation source = styledTemplate();
    Annotation target(Tool::text, QPointF(40, 50), QPointF(140, 90), Color::systemRed());
    target.text = "words";
    target.fontSize = 18;
    target.headEnd = 1;
    target.starPoints = 5;
    target.rotation = 0.2;
    PresetStyle::copyPresetStyle(source, target);

    EXPECT_EQ(target.color, source.color);
    EXPECT_EQ(target.lineWidth, 7);
    EXPECT_EQ(target.fontFamily, "Serif");
    EXPECT_EQ(target.fontWeight, 0.4);
    EXPECT_EQ(target.textBoxStyle, 3);
    EXPECT_EQ(target.fillColor, source.fillColor);
    EXPECT_EQ(target.fillKind, 1);
    EXPECT_EQ(target.strokeOpacity, 0.5);
    EXPECT_EQ(target.outline2Width, 4);
    EXPECT_EQ(target.outlineAngle, 30);
    EXPECT_EQ(target.cornerRadius, 14);
    EXPECT_EQ(target.shadows, source.shadows);
    EXPECT_TRUE(target.halftoneOn);
    EXPECT_EQ(target.halftoneFade, 2);
    EXPECT_EQ(target.counterShape, 2);
    EXPECT_EQ(target.calloutTailWidth, 40);

    EXPECT_EQ(target.tool, Tool::text);
    EXPECT_EQ(target.text, "words");
    EXPECT_EQ(target.fontSize, 18);
    EXPECT_EQ(target.start, QPointF(40, 50));
    EXPECT_EQ(target.end, QPointF(140, 90));
    EXPECT_EQ(target.headEnd, 1);
    // The target never sets cornerStyles, so an empty list shows that the source's four entries
    // stayed behind even though cornerRadius 14 was copied.
    EXPECT_TRUE(target.cornerStyles.empty());
    EXPECT_EQ(target.starPoints, 5);
    EXPECT_EQ(target.rotation, 0.2);
    // The copy must not make two annotations share one identity.
    EXPECT_NE(target.mcpIdentity, source.mcpIdentity);
}

TEST(PresetStyle, DashedFollowsTheDashStyle) {
    struct Case {
        std::int64_t dashStyle;
        // This flag is input only. With dash style 1 and a source flag of false the target must
        // still end up dashed, and with style 2 and a source flag of true it must not.
        bool sourceDashed;
        bool dashed;
    } cases[] = {{1, false, true}, {2, true, false}, {0, true, false}, {3, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dashStyle);
        Annotation source = styledTemplate();
        source.dashStyle = c.dashStyle;
        source.dashed = c.sourceDashed;
        Annotation target(Tool::line, {}, {}, Color::systemRed());
        // The target starts at the opposite of the expected value, so a copy that leaves the flag
        // alone fails every row.
        target.dashed = !c.dashed;
        PresetStyle::copyPresetStyle(source, target);
        EXPECT_EQ(target.dashStyle, c.dashStyle);
        EXPECT_EQ(target.dashed, c.dashed);
    }
}

TEST(PresetStyle, ContrastBlackOrWhite) {
    const Color black = Color::rgba(0, 0, 0), white = Color::rgba(1, 1, 1);
    struct Case {
        const char *name;
        Color colour;
        Color expected;
    } cases[] = {
        {"yellow", Color::rgba(1, 1, 0), black},
        {"mid grey", Color::rgba(0.5, 0.5, 0.5), white},
        {"luminance exactly 0.55", Color::rgba(0.55, 0.55, 0.55), white},
        {"just above", Color::rgba(0.551, 0.551, 0.551), black},
        {"transparent white", Color::rgba(1, 1, 1, 0), black},
        {"blue", Color::rgba(0, 0, 1), white},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PresetStyle::contrastBW(c.colour), c.expected);
    }
}
