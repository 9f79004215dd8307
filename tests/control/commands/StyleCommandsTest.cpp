/*
 * Checks the commands that change how annotations look, sent as JSON through a real dispatcher.
 * One command can have different targets: the annotation given by "index", the selection, or, with
 * neither, the style kept for the next annotation. Others write to the document's framing, which
 * holds the card's inset and shadows. The tests read the result straight from the model, not only
 * from the reply, because most setters answer with plain success whatever they stored. The shadow
 * grammar is also tested without the dispatcher, on a single ShadowSpec.
 */
#include "DispatcherFixture.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/setters/SelectionStyle.h"
#include "control/args/ShadowArgs.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

namespace pictavo {
namespace {

using json = nlohmann::json;

// Two blue rectangles and a text behind a real dispatcher.
class StyleCommandsTest : public test::DispatcherFixture {
protected:
    // The text goes last, so the rectangles keep indices 0 and 1 and the text is index 2. The list
    // is copied, extended and set back as a whole.
    StyleCommandsTest() : DispatcherFixture(2) {
        std::vector<Annotation> list = doc().annotations();
        Annotation text(Tool::text, QPointF(20, 40), QPointF(20, 40), Color::rgba(0, 0, 0));
        text.text = "Hello";
        list.push_back(text);
        doc().setAnnotations(std::move(list));
    }
    NextAnnotationStyle &style() { return editor->view.styles().style(); }
};

// With nothing selected each setter writes the next annotation's default, defaults and clamps
// included; the reply is plain success.
TEST_F(StyleCommandsTest, SettersWithoutSelectionWriteTheDefaults) {
    struct Case {
        json request;
        std::function<double()> read;
        double expected;
    };
    // Turns a member pointer into a reader that looks the value up when called. The table is built
    // before any command is sent, so a value read at that point would be stale. The cast to double
    // lets flags, integers and reals share one column.
    const auto st = [this](auto member) {
        return [this, member] { return double(style().*member); };
    };
    // The text size is read from the text editor's session, not from the next annotation's style.
    const auto textSize = [this] { return editor->view.textEditor().session().textSize; };
    using S = NextAnnotationStyle;
    // The rows share one style and run in order, so a value can carry over. This helps where a
    // bare command follows: opacity has to go from 0.4 back to 1, and shadows from off to on. For
    // setMosaic, "t" runs from 0 to 100 on a geometric scale between 6 and 90: 50 gives 6 *
    // sqrt(90 / 6), about 23.2, 250 is held to 100, and "t" wins over "s". A mode of 1.5 is off
    // for textBoxMode but is cut to 1 by setTextBox.
    const Case cases[] = {
        {{{"cmd", "setOpacity"}, {"v", 0.4}}, st(&S::styleOpacity), 0.4},
        {{{"cmd", "setOpacity"}}, st(&S::styleOpacity), 1},
        {{{"cmd", "setFontSize"}, {"s", 5000}}, textSize, 1000},
        {{{"cmd", "setFontSize"}}, textSize, 24},
        {{{"cmd", "setCorner"}}, st(&S::styleCornerRadius), 3},
        {{{"cmd", "setCounterNumStyle"}, {"s", 7}}, st(&S::styleCounterNumberStyle), 3},
        {{{"cmd", "setCounterNumStyle"}, {"s", -2}}, st(&S::styleCounterNumberStyle), 0},
        {{{"cmd", "setStrokeBright"}, {"v", 2}}, st(&S::styleStrokeBrightness), 1},
        {{{"cmd", "setCounterScale"}, {"v", 0.1}}, st(&S::styleCounterScale), 0.2},
        {{{"cmd", "setCounterGroup"}, {"g", 5}}, st(&S::styleCounterGroup), 2},
        {{{"cmd", "setBoxPad"}, {"v", 10}}, st(&S::styleTextBoxPadY), 6},
        {{{"cmd", "textBoxMode"}, {"mode", 3}}, st(&S::styleTextBoxStyle), 3},
        {{{"cmd", "textBoxMode"}, {"mode", 1.5}}, st(&S::styleTextBox), 0},
        {{{"cmd", "setTextBox"}, {"mode", 1.5}}, st(&S::styleTextBox), 1},
        {{{"cmd", "setTextBox"}, {"mode", 1.5}}, st(&S::styleTextBoxStyle), 1},
        {{{"cmd", "setMosaic"}, {"t", 50}}, st(&S::styleBlurScale), 6 * std::sqrt(15.0)},
        {{{"cmd", "setMosaic"}, {"t", 250}}, st(&S::styleBlurScale), 90},
        {{{"cmd", "setMosaic"}, {"s", 40}, {"t", 0}}, st(&S::styleBlurScale), 6},
        {{{"cmd", "setMosaic"}, {"style", 2.9}}, st(&S::styleMosaicStyle), 2},
        {{{"cmd", "setHalftone"}, {"style", "Hatched"}}, st(&S::styleHalftoneStyle), 3},
        {{{"cmd", "setHalftone"}, {"style", "hatched "}}, st(&S::styleHalftoneStyle), 3},
        {{{"cmd", "setHalftone"}, {"style", 2.7}}, st(&S::styleHalftoneStyle), 2},
        {{{"cmd", "setHalftone"}, {"colorMode", "CMYK"}}, st(&S::styleHalftoneColorMode), 2},
        {{{"cmd", "setHalftone"}, {"colorMode", "Duotone"}}, st(&S::styleHalftoneColorMode), 1},
        {{{"cmd", "setShadowsOn"}, {"on", false}}, st(&S::styleShadowsOn), 0},
        {{{"cmd", "setShadowsOn"}}, st(&S::styleShadowsOn), 1},
        {{{"cmd", "setShadowsOn"}}, st(&S::styleShadowStrength), 0.5},
        {{{"cmd", "setStroke"}, {"on", false}}, st(&S::styleStrokeEnabled), 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.request), (json{{"ok", true}})) << c.request;
        // A tolerance is needed for the computed values, such as the square root in the mosaic
        // scale.
        EXPECT_NEAR(c.read(), c.expected, 1e-9) << c.request;
    }
}

TEST_F(StyleCommandsTest, IndexChangesThatAnnotationInOneUndoStep) {
    // Taken as a starting point, because building the document may already have put steps on the
    // stack.
    const std::size_t steps = doc().undoStack.size();
    // Taken before any change. The opacity command touches only annotation 0, so this is also the
    // state of the text just before its font size changes, and a single undo has to restore it.
    const json before = send({{"cmd", "annoSummary"}, {"index", 2}});
    EXPECT_EQ(send({{"cmd", "setOpacity"}, {"index", 0}, {"v", 0.25}}), (json{{"ok", true}}));
    EXPECT_EQ(at(0).opacity, 0.25);
    EXPECT_EQ(at(1).opacity, 1);
    EXPECT_EQ(doc().undoStack.size(), steps + 1);
    EXPECT_EQ(send({{"cmd", "setFontSize"}, {"index", 2}, {"s", 40}}), (json{{"ok", true}}));
    EXPECT_EQ(at(2).fontSize, 40);
    EXPECT_EQ(doc().undoStack.size(), steps + 2);
    send({{"cmd", "undo"}});
    EXPECT_EQ(send({{"cmd", "annoSummary"}, {"index", 2}}), before);
    // Valid indices end at 2, so 3 is the first one past the list.
    EXPECT_EQ(send({{"cmd", "setOpacity"}, {"index", 3}})["error"],
              "bad index 3 (annotation count 3)");
}

TEST_F(StyleCommandsTest, YawPitchOutlinesAndHalftoneColours) {
    send({{"cmd", "select"}, {"index", 0}});
    // Angles arrive in degrees and are stored in radians: 30 becomes about 0.524. Each command
    // changes only the angle it names, so the yaw has to survive the pitch command.
    send({{"cmd", "setYawPitch"}, {"yaw", 30}});
    send({{"cmd", "setYawPitch"}, {"pitch", -20}});
    EXPECT_NEAR(at(0).yaw, 30 * std::numbers::pi / 180, 1e-12);
    EXPECT_NEAR(at(0).pitch, -20 * std::numbers::pi / 180, 1e-12);

    send({{"cmd", "selectNone"}});
    // Starting from widths other than 0 shows that setOutlines writes both: a width that is not
    // given becomes 0 instead of keeping its value.
    style().styleOutlineWidth = 4;
    style().styleOutline2Width = 5;
    send({{"cmd", "setOutlines"}, {"c1", {0, 0, 1, 0.2}}});
    EXPECT_EQ(style().styleOutlineWidth, 0);
    EXPECT_EQ(style().styleOutline2Width, 0);
    // The outline colour drops the alpha it was given, 0.2, and is opaque. The halftone colours
    // below keep theirs, with 1 when there is none.
    EXPECT_EQ(style().styleOutlineColor, Color::rgba(0, 0, 1, 1));

    send({{"cmd", "setHalftone"}, {"fgColor", {1, 0, 0, 0.5}}, {"bgColor", {0, 1, 0}}});
    EXPECT_EQ(style().styleHalftoneFg, Color::rgba(1, 0, 0, 0.5));
    EXPECT_EQ(style().styleHalftoneBg, Color::rgba(0, 1, 0, 1));
}

TEST_F(StyleCommandsTest, CardSecondInsetAndShadows) {
    // A reference into the document, so each check below sees what the last command wrote.
    CanvasFraming &f = doc().framing;
    // With no inset to begin with, the width of 12 can only come from the command, which was given
    // just a colour.
    f.bgInset2 = 0;
    send({{"cmd", "setOutline2"}, {"color", {1, 0, 0}}});
    EXPECT_EQ(f.bgInset2, 12);
    EXPECT_EQ(f.bgInset2Kind, InsetKind::solid);
    EXPECT_EQ(f.bgInset2Color, Color::rgba(1, 0, 0));
    EXPECT_EQ(f.bgInset2Gradient, -1);

    // Turning card shadows on with an empty list also adds a shadow, and the card shadow command
    // below then edits the first entry.
    f.bgShadowSpecs.clear();
    f.bgShadowsOn = false;
    send({{"cmd", "setShadowsOn"}, {"bg", true}});
    EXPECT_TRUE(f.bgShadowsOn);
    EXPECT_FALSE(f.bgShadowSpecs.empty());

    send({{"cmd", "setCardShadow"}, {"distance", 10}, {"angle", 90}, {"blend", "linearBurn"}});
    // Distance and angle become an offset: x is 10 * cos 90° and y is 10 * sin 90°. The cosine is
    // not exactly 0 in floating point, hence the tolerance.
    EXPECT_NEAR(f.bgShadowSpecs.front().offsetX, 0, 1e-9);
    EXPECT_NEAR(f.bgShadowSpecs.front().offsetY, 10, 1e-9);
    EXPECT_EQ(f.bgShadowSpecs.front().blend, ShadowSpec::Blend::multiply);
}

// Each request is turned into a mutation and applied to a default shadow, then compared with a
// default shadow edited by hand. A key the grammar does not accept has to leave its field at the
// default.
TEST_F(StyleCommandsTest, ShadowGrammar) {
    struct Case {
        json request;
        std::function<void(ShadowSpec &)> expect; // applied to a default shadow
    };
    // Distance works only together with an angle, and an explicit offsetX replaces the x part
    // while y keeps the computed 10. A fourth colour component is ignored, but a colour with only
    // two is refused whole. Unknown types and a number given for a flag change nothing, while the
    // valid keys beside them still apply.
    const Case cases[] = {
        {{{"distance", 10}, {"angle", 90}}, [](ShadowSpec &s) { s.offsetX = 0, s.offsetY = 10; }},
        {{{"distance", 10}, {"angle", 90}, {"offsetX", 3}},
         [](ShadowSpec &s) { s.offsetX = 3, s.offsetY = 10; }},
        {{{"distance", 10}}, [](ShadowSpec &) {}},
        {{{"type", "text"}, {"blend", "linearBurn"}, {"contour", "ring"}},
         [](ShadowSpec &s) {
             s.blend = ShadowSpec::Blend::multiply, s.contour = ShadowSpec::Contour::ring;
         }},
        {{{"type", "longSolid"}, {"color", {1, 0.5, 0, 9}}},
         [](ShadowSpec &s) {
             s.type = ShadowSpec::Kind::longSolid, s.color = {1, 0.5, 0};
         }},
        {{{"type", "glow"}, {"color", {1, 0}}, {"blend", "screen"}, {"knockout", 1}},
         [](ShadowSpec &) {}},
    };
    for (const Case &c : cases) {
        ShadowSpec got = ShadowArgs::shadowDefault();
        ShadowArgs::shadowMutation(c.request)(got);
        ShadowSpec want = ShadowArgs::shadowDefault();
        c.expect(want);
        EXPECT_NEAR(got.offsetX, want.offsetX, 1e-9) << c.request;
        // The offset was just compared with a tolerance. Copying it over keeps its rounding error,
        // around 1e-16 times the distance, from failing the exact comparison of the whole shadow.
        got.offsetX = want.offsetX;
        EXPECT_EQ(got, want) << c.request;
    }
    // The cases above are relative to the default and would pass with any default, so its values
    // are fixed here.
    const ShadowSpec d = ShadowArgs::shadowDefault();
    EXPECT_EQ(d.type, ShadowSpec::Kind::drop);
    EXPECT_EQ(d.opacity, 0.5);
    EXPECT_EQ(d.offsetY, 6);
    EXPECT_EQ(d.blur, 8);
    EXPECT_EQ(d.contour, ShadowSpec::Contour::gaussian);
}

TEST_F(StyleCommandsTest, ShadowListReplacesTheSelectionsShadows) {
    // An empty object is a complete shadow, with each field at its default. The array is built
    // explicitly because braces around a single JSON value can be read as a copy of that value.
    json reply =
        send({{"cmd", "setShadowFull"}, {"index", 1}, {"shadows", json::array({json::object()})}});
    EXPECT_EQ(reply, (json{{"ok", true}, {"count", 1}}));
    ASSERT_EQ(at(1).shadows.size(), 1u);
    EXPECT_EQ(at(1).shadows.front(), ShadowArgs::shadowDefault());
    // An empty list is a valid request that removes the shadows, not a missing argument.
    reply = send({{"cmd", "setShadowFull"}, {"index", 1}, {"shadows", json::array()}});
    EXPECT_EQ(reply, (json{{"ok", true}, {"count", 0}}));
    EXPECT_TRUE(at(1).shadows.empty());
    reply = send({{"cmd", "setShadowFull"},
                  {"index", 1},
                  {"shadows", {{{"useGlobalLight", true}}, {{"blur", 2}}}}});
    // The global light key brings a warning but does not reject its entry: both shadows are
    // counted.
    EXPECT_EQ(reply["count"], 2);
    EXPECT_EQ(reply["warnings"][0], ShadowArgs::globalLightWarning);
}

TEST_F(StyleCommandsTest, SmartInvertSetsTheAnnotationsSettings) {
    EXPECT_EQ(send({{"cmd", "smartInvert"},
                    {"index", 1},
                    {"mode", 2},
                    {"sensitivity", 30},
                    {"invertStyle", 2},
                    {"fixed", "white"}}),
              (json{{"ok", true}}));
    // All four settings are read back from the annotation, since the reply says only that the
    // command succeeded.
    EXPECT_EQ(at(1).smartInvert.mode, 2);
    EXPECT_EQ(at(1).smartInvert.sensitivity, 30);
    EXPECT_EQ(at(1).smartInvert.invertStyle, 2);
    EXPECT_EQ(at(1).smartInvert.fixedColor, std::optional<Color>(Color::rgba(1, 1, 1)));
    // Bare: mode off, sensitivity 50, style 1, the fixed colour kept; any other name is red.
    send({{"cmd", "smartInvert"}, {"index", 1}});
    EXPECT_EQ(at(1).smartInvert.mode, 0);
    EXPECT_EQ(at(1).smartInvert.sensitivity, 50);
    EXPECT_EQ(at(1).smartInvert.invertStyle, 1);
    EXPECT_EQ(at(1).smartInvert.fixedColor, std::optional<Color>(Color::rgba(1, 1, 1)));
    // White is still stored at this point, so red can only come from the unknown name.
    send({{"cmd", "smartInvert"}, {"index", 1}, {"fixed", "teal"}});
    EXPECT_EQ(at(1).smartInvert.fixedColor, std::optional<Color>(Color::systemRed()));
    EXPECT_EQ(send({{"cmd", "smartInvert"}, {"index", 9}}),
              (json{{"ok", false},
                    {"error", "smartInvert did not apply to index 9: no annotation there, or not "
                              "one of a kind it applies to (annoSummary lists the annotations "
                              "and their kinds)"}}));
}

} // namespace
} // namespace pictavo
