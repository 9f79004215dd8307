/*
 * Checks how a shape style moves between JSON, memory and an annotation. Reading is lenient about
 * missing, null and unknown keys but rejects wrong types; writing leaves out absent optionals and
 * refuses numbers JSON cannot hold. Capture with from and write-back with apply convert between
 * colours and lists of components, and apply also derives the dashed flag and treats the arc
 * according to the tool. Seeded random annotations, together with the shared field lists, show
 * that apply leaves all other fields alone.
 */
#include "document/presets/ShapeStyle.h"

#include "../RandomAnnotation.h"
#include "document/Annotation.h"
#include "document/AnnotationKeys.h"
#include "document/presets/ShapeStyleFields.h"
#include "foundation/DecodeError.h"
#include "foundation/EncodeError.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

using namespace pictavo;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The default of every key, in writing order, as the record defines them (the
// absent optionals are left out; smartInvert is checked on its own).
const char *kShapeDefaultsColumn = R"({"color": [0.27, 0.51, 0.96, 1], "filled": false,
 "strokeEnabled": true, "lineWidth": 4, "cornerRadius": 8, "dashStyle": 0, "shadowStrength": 0,
 "shadowOpacity": 0.5, "strokeOpacity": 1, "fillOpacity": 1, "pointRadius": 0, "starPoints": 5,
 "starInnerRatio": 0.42, "triangleDir": 0, "polygonSides": 6, "lineCapRound": false,
 "outlineWidth": 0, "fillGradient": -1, "gradientAngle": 0, "dashGap": 1,
 "fillGradientStops": [], "fillKind": 0, "fillMesh": 0, "fillImage": 0, "fillBrightness": 0,
 "fillBlur": 0, "strokeKind": 0, "strokeMesh": 0, "strokeImage": 0, "strokeBrightness": 0,
 "strokeBlur": 0, "outlineKind": 0, "outlineGradient": -1, "outlineGradientStops": [],
 "outlineMesh": 0, "outlineImage": 0, "outlineBrightness": 0, "outlineBlur": 0,
 "outlineOpacity": 1, "outlineAngle": 0, "shadows": [], "shadowsOn": true, "strokeGradient": -1,
 "strokeGradientStops": [], "outline2Width": 0, "outline2Kind": 0, "outline2Gradient": -1,
 "outline2GradientStops": [], "outline2Mesh": 0, "outline2Image": 0, "outline2Brightness": 0,
 "outline2Blur": 0, "outline2Opacity": 1, "outline2Angle": 0, "opacity": 1, "knockout": false,
 "smartInvert": "checked apart", "halftoneOn": false, "halftoneStyle": 0, "halftoneDotSize": 8,
 "halftoneAngle": 0, "halftoneSharpness": 0.7, "halftoneColorMode": 0, "halftoneFade": 0,
 "halftoneFadeAngle": 90, "halftoneFadeInvert": false, "cornerStyles": [], "cornerRadii": [],
 "fillPattern": 0, "patternScale": 24, "patternAngle": 0, "grain": 0, "arcStart": 0,
 "arcEnd": 360})";

// Keys whose values must be written as JSON integers. Comparing values cannot show this, since the
// library treats 5 and 5.0 as equal, so these keys get a separate type check.
const std::set<std::string> kIntegerKeys{
    "dashStyle",      "starPoints",        "triangleDir",      "polygonSides", "fillGradient",
    "fillKind",       "fillMesh",          "fillImage",        "strokeKind",   "strokeMesh",
    "strokeImage",    "outlineKind",       "outlineGradient",  "outlineMesh",  "outlineImage",
    "strokeGradient", "outline2Kind",      "outline2Gradient", "outline2Mesh", "outline2Image",
    "halftoneStyle",  "halftoneColorMode", "halftoneFade",     "fillPattern"};

// The colour is deliberately not system red, so a test that later finds system red knows that
// apply or from put it there.
Annotation shape(Tool tool) {
    return Annotation(tool, {10, 20}, {110, 90}, Color::rgba(0.2, 0.4, 0.6, 0.8));
}

} // namespace

TEST(ShapeStyle, EmptyObjectReadsAsTheDefaultsColumnAndWritesItInOrder) {
    const ShapeStyle s = ShapeStyle::fromJson(json::object());
    const ordered_json written = s.toJson();
    const ordered_json expected = ordered_json::parse(kShapeDefaultsColumn);

    std::vector<std::string> writtenKeys, expectedKeys;
    for (auto it = written.begin(); it != written.end(); ++it)
        writtenKeys.push_back(it.key());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        expectedKeys.push_back(it.key());
    // Comparing the two key lists as sequences catches a missing, extra or misplaced key, which a
    // lookup by key would not do for order.
    EXPECT_EQ(writtenKeys, expectedKeys);

    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // The column holds only a placeholder text for this key, to fix its position. Its members
        // are checked one by one after the loop.
        if (it.key() == "smartInvert")
            continue;
        EXPECT_EQ(written[it.key()], it.value()) << it.key();
        if (kIntegerKeys.count(it.key())) {
            EXPECT_TRUE(written[it.key()].is_number_integer()) << it.key();
        }
    }
    EXPECT_EQ(s.smartInvert.mode, 0);
    EXPECT_EQ(s.smartInvert.sensitivity, 50);
    EXPECT_EQ(s.smartInvert.minRegionWidth, -1);
    EXPECT_EQ(s.smartInvert.invertStyle, 3);
    EXPECT_EQ(s.smartInvert.feather, -1);
    EXPECT_EQ(s.smartInvert.scope, 0);
    EXPECT_FALSE(s.smartInvert.fixedColor);
    EXPECT_FALSE(s.fillColor || s.outlineColor || s.outline2Color || s.halftoneFg || s.halftoneBg ||
                 s.patternColor2 || s.fillMeshSpec || s.strokeMeshSpec || s.outlineMeshSpec ||
                 s.outline2MeshSpec);
    EXPECT_EQ(s, ShapeStyle{});
}

// Reading does not judge content: a negative side count and a colour of two numbers are kept as
// given. What a colour of the wrong length means is decided only in apply.
TEST(ShapeStyle, ReadingTakesPresentKeysAndDefaultsTheRest) {
    ShapeStyle onlyFilled;
    onlyFilled.filled = true;
    EXPECT_EQ(ShapeStyle::fromJson(json{{"filled", true}}), onlyFilled);

    // Null counts as missing, unknown keys are ignored, values are not range-checked.
    const ShapeStyle s = ShapeStyle::fromJson(
        json{{"lineWidth", nullptr}, {"unknown", "x"}, {"polygonSides", -7}, {"color", {1, 2}}});
    EXPECT_EQ(s.lineWidth, 4);
    EXPECT_EQ(s.polygonSides, -7);
    EXPECT_EQ(s.color, (std::vector<double>{1, 2}));
}

// One bad value rejects the whole style, even deep inside a list: a text as the second colour
// component, or as the opacity of a shadow.
TEST(ShapeStyle, AValueOfTheWrongTypeFailsTheWholeStyleNamingTheKey) {
    struct Case {
        const char *key;
        json value;
    } cases[] = {
        {"lineWidth", "4"},
        {"dashStyle", 1.5},
        {"filled", 1},
        {"color", "red"},
        {"color", {1, "x", 0, 1}},
        {"fillColor", {{"r", 1}}},
        {"shadows", {{{"opacity", "high"}}}},
        {"fillMeshSpec", json::object()},
        {"cornerStyles", {1.5}},
        {"smartInvert", "off"},
    };
    for (const auto &c : cases) {
        try {
            ShapeStyle::fromJson(json{{c.key, c.value}});
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << c.key << " = " << c.value.dump() << " was accepted";
        } catch (const DecodeError &e) {
            // Searches for the key within the reported one instead of demanding equality, so a
            // longer path that leads to a nested value also passes.
            EXPECT_NE(std::string(e.key()).find(c.key), std::string::npos) << e.key();
        }
    }
    // A style must be an object at the top level; an empty array is not taken as a style with no
    // keys.
    EXPECT_THROW(ShapeStyle::fromJson(json::array()), DecodeError);
}

TEST(ShapeStyle, WritingOmitsAbsentOptionalsAndRefusesNonFiniteNumbers) {
    ShapeStyle s;
    s.fillColor.reset();
    const auto j = s.toJson();
    EXPECT_FALSE(j.contains("fillColor"));
    // An absent fill has to stay absent after a round trip, because no fill colour and some
    // default colour are different states.
    EXPECT_FALSE(ShapeStyle::fromJson(json::parse(j.dump())).fillColor);

    s.fillColor = std::vector<double>{0.1, 0.2, 0.3, 0.4};
    s.fillMeshSpec = MeshSpec{};
    s.shadows = {ShadowSpec{}};
    s.cornerRadii = {1, 2, 3, 4};
    // Goes through text, not just the JSON object. The library prints doubles with enough digits
    // to restore them, so exact equality holds even for 0.1.
    EXPECT_EQ(ShapeStyle::fromJson(json::parse(s.toJson().dump())), s);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Pointers to members let one loop cover plain number fields from different parts of the
    // style.
    for (double ShapeStyle::*field : {&ShapeStyle::lineWidth, &ShapeStyle::arcEnd,
                                      &ShapeStyle::grain, &ShapeStyle::outline2Angle}) {
        // A fresh style in each pass, so the exception can come only from the field just set and
        // not from a NaN left by the previous pass.
        ShapeStyle bad;
        bad.*field = nan;
        EXPECT_THROW(bad.toJson(), EncodeError);
    }
    ShapeStyle badColour;
    // Numbers inside a list are checked as well; here only the second of four components is
    // infinite.
    badColour.color = {0, std::numeric_limits<double>::infinity(), 0, 1};
    EXPECT_THROW(badColour.toJson(), EncodeError);
}

// Fifty random annotations are captured and written back to themselves. A field that from reads
// but apply forgets would still pass here, since the annotation already holds the value; a wrong
// conversion or swapped fields would not.
TEST(ShapeStyle, CaptureThenApplyLeavesTheAnnotationUnchanged) {
    std::mt19937_64 rng(20240611);
    for (int round = 0; round < 50; ++round) {
        Annotation a = test::randomAnnotation(rng);
        a.dashed = a.dashStyle == 1; // the flag apply derives; the style does not carry it
        const Annotation before = a;
        ShapeStyle::from(a).apply(a);
        EXPECT_EQ(a, before) << "round " << round << " tool " << ToolInfo::rawValue(a.tool);
    }
}

TEST(ShapeStyle, ApplyChangesOnlyTheStyleFields) {
    // dashed is allowed to change because apply derives it, although the field list does not
    // contain it.
    std::set<std::string_view> styleKeys{"dashed"};
    shape_style_fields::forEach([&](std::string_view key, auto, auto) { styleKeys.insert(key); });

    std::mt19937_64 rng(7);
    for (int round = 0; round < 20; ++round) {
        const Annotation before = test::randomAnnotation(rng);
        Annotation after = before;
        // Mostly defaults, which will differ from many of the random values, so apply has real
        // changes to make.
        ShapeStyle other;
        other.fillColor = std::vector<double>{0, 1, 0, 1};
        other.arcStart = 45;
        other.apply(after);
        annotation_keys::forEachKey([&]<class R>(const R &row) {
            if constexpr (!std::is_same_v<R, annotation_keys::Marker>) {
                if (styleKeys.count(row.key))
                    return;
                // Puts one field of the result onto the original and compares whole annotations,
                // so a failure points at exactly that field. Fields the style owns have already
                // been skipped.
                Annotation probe = before;
                probe.*row.field = after.*row.field;
                EXPECT_EQ(probe, before) << row.key << " changed";
            }
        });
    }
}

TEST(ShapeStyle, ApplyConvertsColoursDashesAndTheArcByTool) {
    Annotation rect = shape(Tool::rect);
    rect.fillColor = Color::rgba(0, 0, 1, 1);
    // These arc angles differ from those in the style, so the checks can tell whether apply wrote
    // them. The rectangle keeps 10 and 200, while the ellipse below takes the style's 90 and 180.
    rect.arcStart = 10;
    rect.arcEnd = 200;

    ShapeStyle s;
    // A colour needs four numbers; three, or none as in the ellipse case, give system red instead
    // of a partly filled colour.
    s.color = {0.1, 0.2, 0.3}; // three numbers
    s.dashStyle = 2;
    s.arcStart = 90;
    s.arcEnd = 180;
    s.apply(rect);
    EXPECT_EQ(rect.color, Color::systemRed());
    EXPECT_FALSE(rect.fillColor) << "an absent fill colour clears the annotation's";
    // Only dashStyle 1 sets the flag, so style 2 leaves it false.
    EXPECT_FALSE(rect.dashed);
    EXPECT_EQ(rect.arcStart, 10);
    EXPECT_EQ(rect.arcEnd, 200);

    Annotation ellipse = shape(Tool::ellipse);
    // Starts from false, so the true found later must come from apply.
    ellipse.dashed = false;
    s.color = {};
    s.dashStyle = 1;
    // A list that is present but too short gives system red, unlike an absent optional, which
    // clears the annotation's colour as the fill showed above.
    s.patternColor2 = std::vector<double>{1};
    s.apply(ellipse);
    EXPECT_EQ(ellipse.color, Color::systemRed());
    EXPECT_TRUE(ellipse.dashed);
    EXPECT_EQ(ellipse.patternColor2, Color::systemRed());
    EXPECT_EQ(ellipse.arcStart, 90);
    EXPECT_EQ(ellipse.arcEnd, 180);
}

TEST(ShapeStyle, CaptureTakesSrgbComponentsAndSystemRedForColoursWithoutThem) {
    Annotation a = shape(Tool::star);
    // A colour with a NaN component has no usable sRGB values, so capture stores system red's
    // components. Keeping the NaN would make the style fail on writing.
    a.color = Color::rgba(std::nan(""), 0, 0, 1);
    // These fractions are exact in binary, so the captured components can be compared without a
    // tolerance.
    a.outlineColor = Color::rgba(0.5, 0.25, 0.125, 0.75);
    // Sets a flag that contradicts dashStyle. Capture ignores the flag and keeps 0, so applying
    // this style would turn dashed off.
    a.dashed = true;
    a.dashStyle = 0;
    const ShapeStyle s = ShapeStyle::from(a);
    EXPECT_EQ(s.color, Color::systemRed().rgbaComponents());
    EXPECT_EQ(s.outlineColor, (std::vector<double>{0.5, 0.25, 0.125, 0.75}));
    EXPECT_FALSE(s.fillColor);
    EXPECT_EQ(s.dashStyle, 0) << "dashStyle alone is captured";
}
