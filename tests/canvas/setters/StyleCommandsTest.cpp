/*
 * Exercises the commands that let automation restyle a document, from JSON arguments or a change
 * record down to stored values. Corner requests are parsed leniently, then go either to the
 * background card or to a callback that takes corner, style, radius and indices. Halftone changes
 * go to one index or to the selection, and also update the defaults for the next annotation. The
 * last tests cover text paths and vertical text, where an open editor has to be committed before
 * its text can become an annotation.
 */
#include "canvas/automation/StyleCommands.h"
#include "StyleTestSupport.h"
#include "canvas/interaction/text/TextPaths.h"
#include "canvas/setters/TextAttributeSetters.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

using namespace pictavo;
using namespace pictavo::test;
using nlohmann::json;
using StyleCommands::CornerStyleRequest;

namespace {

TEST(CornerStyleArguments, ReadAsTheControlServerSendsThem) {
    using Indices = std::optional<std::vector<std::int64_t>>;
    struct Case {
        const char *args;
        CornerStyleRequest expected;
    };
    // Expected values are in the order corner, style, radius, card, indices. Input that cannot be
    // read falls back to -1, false or std::nullopt instead of failing. Names ignore case, and
    // fractions are cut off, so 3.9 reads as 3. Digits in a string work for style and corner but
    // not for radius or index, and a list of indices drops entries that are not numbers.
    const Case cases[] = {
        {R"({})", {-1, -1, -1, false, std::nullopt}},
        {R"({"style": "bevel"})", {-1, 3, -1, false, std::nullopt}},
        {R"({"style": "BEVEL", "corner": "ALL"})", {-1, 3, -1, false, std::nullopt}},
        {R"({"style": "scoop", "corner": 2})", {2, 2, -1, false, std::nullopt}},
        {R"({"style": "Round", "corner": "3"})", {3, 1, -1, false, std::nullopt}},
        {R"({"style": "sharp"})", {-1, 0, -1, false, std::nullopt}},
        {R"({"style": "cut"})", {-1, 3, -1, false, std::nullopt}},
        {R"({"style": "inverted"})", {-1, 2, -1, false, std::nullopt}},
        {R"({"style": "2"})", {-1, 2, -1, false, std::nullopt}},
        {R"({"style": "wavy"})", {-1, -1, -1, false, std::nullopt}},
        {R"({"style": 3.9, "corner": 1.2})", {1, 3, -1, false, std::nullopt}},
        {R"({"corner": "x"})", {-1, -1, -1, false, std::nullopt}},
        {R"({"radius": 12.5})", {-1, -1, 12.5, false, std::nullopt}},
        {R"({"radius": "12"})", {-1, -1, -1, false, std::nullopt}},
        {R"({"style": true, "corner": [1], "radius": null})", {-1, -1, -1, false, std::nullopt}},
        {R"({"card": true})", {-1, -1, -1, true, std::nullopt}},
        {R"({"card": 1})", {-1, -1, -1, true, std::nullopt}},
        {R"({"card": 0})", {-1, -1, -1, false, std::nullopt}},
        {R"({"card": "yes"})", {-1, -1, -1, false, std::nullopt}},
        {R"({"index": 4})", {-1, -1, -1, false, Indices(std::vector<std::int64_t>{4})}},
        {R"({"index": [1, 3]})", {-1, -1, -1, false, Indices(std::vector<std::int64_t>{1, 3})}},
        {R"({"index": [1, "a", 2]})",
         {-1, -1, -1, false, Indices(std::vector<std::int64_t>{1, 2})}},
        {R"({"index": "4"})", {-1, -1, -1, false, std::nullopt}},
        {R"([1, 2])", {-1, -1, -1, false, std::nullopt}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StyleCommands::parseCornerStyle(json::parse(c.args)), c.expected) << c.args;
}

TEST(CornerStyleCommand, TheCardStoresWhatItDraws) {
    struct Case {
        const char *args;
        std::int64_t style;
        double radius;
        bool radiiCleared;
    };
    const Case cases[] = {
        {R"({"card": true, "style": "square"})", 0, 12, false},
        {R"({"card": true, "style": "bevel"})", 3, 12, false},
        {R"({"card": 1, "style": 7})", 3, 12, false},
        {R"({"card": true, "radius": 30})", 2, 30, true},
        {R"({"card": true, "radius": -5})", 2, 12, false},
    };
    // The card starts with radius 12, style 2 and four separate radii, so a value left out or
    // refused is visible as the old one. Style 7 is stored as 3, and radius -5 counts as not
    // given.
    for (const Case &c : cases) {
        StyleCanvas canvas;
        canvas.doc.framing.bgCorner = 12;
        canvas.doc.framing.bgCornerStyle = 2;
        canvas.doc.framing.bgCornerRadii = std::vector<double>{1, 2, 3, 4};
        bool liveCalled = false;
        EXPECT_TRUE(StyleCommands::debugSetCornerStyle(
            canvas.styles, json::parse(c.args),
            [&](auto, auto, auto, const auto &) { liveCalled = true; }))
            << c.args;
        // A card request must not reach the annotations as well.
        EXPECT_FALSE(liveCalled) << c.args;
        EXPECT_EQ(canvas.doc.framing.bgCornerStyle, c.style) << c.args;
        EXPECT_EQ(canvas.doc.framing.bgCorner, c.radius) << c.args;
        // A new uniform radius has to clear the four separate radii, or they would remain beside
        // it with other values. A change of style alone leaves them.
        EXPECT_EQ(!canvas.doc.framing.bgCornerRadii.has_value(), c.radiiCleared) << c.args;
        EXPECT_TRUE(canvas.doc.undoStack.empty()) << c.args;
    }
}

TEST(CornerStyleCommand, AnnotationsGoThroughLiveCorners) {
    StyleCanvas canvas;
    std::optional<CornerStyleRequest> seen;
    const auto live = [&](std::int64_t corner, std::int64_t style, double radius,
                          const std::optional<std::vector<std::int64_t>> &indices) {
        seen = CornerStyleRequest{corner, style, radius, false, indices};
    };
    EXPECT_TRUE(StyleCommands::debugSetCornerStyle(
        canvas.styles, json::parse(R"({"style": "chamfer", "index": [2], "corner": 1})"), live));
    ASSERT_TRUE(seen);
    // "chamfer" is one more name for style 3, and the missing radius arrives at the callback as
    // -1.
    EXPECT_EQ(*seen, (CornerStyleRequest{1, 3, -1, false, std::vector<std::int64_t>{2}}));
    // Without the card flag and with an empty callback there is nowhere to send the request, and
    // the command answers false.
    EXPECT_FALSE(StyleCommands::debugSetCornerStyle(canvas.styles, json::parse(R"({})"), {}));
}

struct HalftoneCommand : ::testing::Test {
    StyleCanvas canvas;
    void SetUp() override {
        Annotation blur = anno(Tool::blur);
        blur.halftoneOn = true;
        Annotation rect = anno(Tool::rect);
        rect.halftoneOn = true;
        // The order fixes the indices used below: 0 rect, 1 blur, 2 spotlight, 3 counter. The
        // first two start with their halftone on.
        canvas.set({rect, blur, anno(Tool::spotlight), anno(Tool::counter)});
    }
};

TEST_F(HalftoneCommand, DisablingTheSelectionSparesWhatCannotShowAHalftone) {
    canvas.doc.setSelection({0, 1, 2, 3});
    const Annotation spotlight = canvas.at(2), counter = canvas.at(3);
    EffectSetters::HalftoneChange change;
    // Fields not set in the change leave their values alone, so this one touches the on/off state
    // and the dot size.
    change.enabled = false;
    change.dotSize = 14;

    EXPECT_TRUE(StyleCommands::debugSetHalftone(canvas.styles, std::nullopt, change));

    EXPECT_FALSE(canvas.at(0).halftoneOn);
    EXPECT_EQ(canvas.at(0).mosaicStyle, 0);
    EXPECT_EQ(canvas.at(0).halftoneDotSize, 14);
    EXPECT_TRUE(canvas.at(1).halftoneOn) << "a blur box shows its halftone through its mosaic";
    // For the blur, switching off means mosaic style 0; its halftoneOn flag is left standing. The
    // dot size is still stored.
    EXPECT_EQ(canvas.at(1).mosaicStyle, 0);
    EXPECT_EQ(canvas.at(1).halftoneDotSize, 14);
    EXPECT_EQ(canvas.at(2), spotlight);
    EXPECT_EQ(canvas.at(3), counter);
    // The defaults follow the command even though annotations were selected.
    EXPECT_EQ(canvas.style().styleMosaicStyle, 0);
    EXPECT_FALSE(canvas.style().styleHalftoneOn);
    EXPECT_EQ(canvas.doc.undoStack.size(), 1u);
}

TEST_F(HalftoneCommand, AnIndexChangesThatAnnotationOnly) {
    EffectSetters::HalftoneChange change;
    change.style = 2;
    // The flag separates "clear the colour" from "colour not mentioned", which an empty colour
    // alone could not express.
    change.hasFg = true; // with no colour: cleared
    auto list = canvas.doc.annotations();
    list[1].halftoneFg = Color::rgba(1, 0, 0);
    canvas.set(list, {0});
    const Annotation selected = canvas.at(0);

    EXPECT_TRUE(StyleCommands::debugSetHalftone(canvas.styles, 1, change));

    EXPECT_EQ(canvas.at(1).halftoneStyle, 2);
    EXPECT_FALSE(canvas.at(1).halftoneFg);
    // Choosing a halftone style also moves the blur to mosaic style 4, the counterpart of the 0
    // stored on disabling.
    EXPECT_EQ(canvas.at(1).mosaicStyle, 4);
    // The given index takes precedence over the selection, so the selected rect stays equal to its
    // earlier copy.
    EXPECT_EQ(canvas.at(0), selected);
    EXPECT_EQ(canvas.doc.undoStack.size(), 1u);
    EXPECT_EQ(canvas.style().styleHalftoneStyle, 2);
}

TEST_F(HalftoneCommand, AnIndexOutsideOrANonFiniteValueChangesNothing) {
    canvas.doc.setSelection({0});
    const auto before = canvas.doc.annotations();
    const NextAnnotationStyle style = canvas.style();
    EffectSetters::HalftoneChange change;
    change.style = 1;
    // Four annotations make 4 the first index past the end. Here -1 is refused too; the selection
    // is meant by std::nullopt.
    EXPECT_FALSE(StyleCommands::debugSetHalftone(canvas.styles, 4, change));
    EXPECT_FALSE(StyleCommands::debugSetHalftone(canvas.styles, -1, change));
    // The style in the same change is still valid, but one unusable number must reject the whole
    // change, so that neither the annotations nor the defaults are half updated.
    change.angle = std::nan("");
    EXPECT_FALSE(StyleCommands::debugSetHalftone(canvas.styles, std::nullopt, change));
    EXPECT_EQ(canvas.doc.annotations(), before);
    EXPECT_EQ(canvas.style(), style);
    EXPECT_TRUE(canvas.doc.undoStack.empty());
}

TEST(TextPathCommand, AnArcWithZeroCurvatureEndsAtZero) {
    StyleCanvas canvas;
    canvas.set({textAnnotation("Hello")}, {0});
    // Zero is a real curvature here and must be stored as given, not taken as a missing value.
    TextAttributeSetters::debugSetTextPath(canvas.styles, canvas.model, 2, 0, false, {});
    EXPECT_EQ(canvas.at(0).textPathMode, 2);
    EXPECT_EQ(canvas.at(0).textPathCurvature, 0);
    EXPECT_FALSE(canvas.at(0).textPathInside);
}

TEST(TextPathCommand, AFreePathWithoutPointsStartsAsAHump) {
    StyleCanvas canvas;
    Annotation text = textAnnotation("Hello");
    text.filled = true;
    text.textPathCurvature = 0.4;
    canvas.set({text}, {0});
    // Mode 1 is the free path. It ignores the curvature argument, so 0.4 stays and not 2.0, but it
    // does store the inside flag and switches the fill off.
    TextAttributeSetters::debugSetTextPath(canvas.styles, canvas.model, 1, 2.0, true, {});
    const Annotation &a = canvas.at(0);
    EXPECT_EQ(a.textPathMode, 1);
    EXPECT_FALSE(a.filled);
    EXPECT_EQ(a.points.size(), 3u);
    // y grows downwards, so the middle point of a hump has the smaller y.
    EXPECT_LT(a.points[1].y(), a.points[0].y()) << "a hump rises over the line";
    EXPECT_EQ(a.textPathCurvature, 0.4);
    EXPECT_TRUE(a.textPathInside);

    const std::vector<QPointF> path{{0, 0}, {30, -10}, {60, 0}};
    // Points passed in replace the hump exactly, and no tangents may be left that belong to
    // another shape.
    TextAttributeSetters::debugSetTextPath(canvas.styles, canvas.model, 1, 0, false, path);
    EXPECT_EQ(canvas.at(0).points, path);
    EXPECT_TRUE(canvas.at(0).curveTangents.empty());
}

TEST(TextAttributes, VerticalWithoutEditorReachesSelectedTextBearers) {
    StyleCanvas canvas;
    canvas.set({anno(Tool::counter), textAnnotation("A"), anno(Tool::rect)}, {0, 1, 2});
    // Counter and text both carry text and turn vertical; the rect is skipped without stopping the
    // others.
    TextAttributeSetters::setVertical(canvas.styles, canvas.model, true);
    EXPECT_TRUE(canvas.at(0).vertical);
    EXPECT_TRUE(canvas.at(1).vertical);
    EXPECT_FALSE(canvas.at(2).vertical);
    EXPECT_FALSE(canvas.style().styleVertical) << "a selection leaves the default";
}

TEST(TextAttributes, VerticalCommitsTheTypedTextAndSelectsIt) {
    StyleCanvas canvas;
    canvas.session.beginNewTextAt({20, 20}, textAnnotation(""), 24);
    canvas.session.setText("typed");
    // With the editor open the call first turns the typed text into annotation 0, then leaves it
    // selected so that further changes reach it. Unlike the case with a selection, the default
    // becomes vertical too.
    TextAttributeSetters::setVertical(canvas.styles, canvas.model, true);
    ASSERT_EQ(canvas.doc.annotations().size(), 1u);
    EXPECT_TRUE(canvas.at(0).vertical);
    EXPECT_EQ(canvas.doc.selection(), (std::set<std::int64_t>{0}));
    EXPECT_TRUE(canvas.style().styleVertical);
}

} // namespace
