/*
 * Checks how a line style moves between JSON, memory and an annotation. Reading fills gaps with
 * defaults and turns the older arrow flags into head codes; writing emits a fixed key order that
 * must read back to an equal style. Capture with from and write-back with apply are run on seeded
 * random annotations, so a failing round can be repeated. The shared field list tells the tests
 * which annotation fields apply may touch.
 */
#include "document/presets/LineStyle.h"

#include "../RandomAnnotation.h"
#include "document/Annotation.h"
#include "document/AnnotationKeys.h"
#include "document/presets/LineStyleFields.h"
#include "foundation/DecodeError.h"
#include "foundation/EncodeError.h"

#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

using namespace pictavo;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {
// Key order matters here as much as the values, because the first test walks this text and the
// written style side by side. A new style field needs its entry at the position where toJson
// writes it.
const char *kLineDefaultsColumn = R"({"color": [0, 0, 0, 1], "lineWidth": 4, "dashStyle": 0,
 "lineCapRound": false, "headStart": 0, "headEnd": 2, "opacity": 1, "strokeOpacity": 1,
 "outlineWidth": 0, "strokeGradient": -1, "gradientAngle": 0, "waveAmplitude": 0, "widthEnd": 0,
 "dashGap": 1, "lineJump": false, "headStartSize": 1, "headEndSize": 1, "shadowStrength": 0,
 "shadowOpacity": 0.5, "strokeGradientStops": [], "strokeKind": 0, "strokeMesh": 0,
 "strokeImage": 0, "strokeBrightness": 0, "strokeBlur": 0, "outlineKind": 0,
 "outlineGradient": -1, "outlineGradientStops": [], "outlineMesh": 0, "outlineImage": 0,
 "outlineBrightness": 0, "outlineBlur": 0, "outlineOpacity": 1, "outlineAngle": 0,
 "shadows": [], "shadowsOn": true, "knockout": false, "halftoneOn": false, "halftoneStyle": 0,
 "halftoneDotSize": 8, "halftoneAngle": 0, "halftoneSharpness": 0.7, "halftoneColorMode": 0,
 "halftoneFade": 0, "halftoneFadeAngle": 90, "halftoneFadeInvert": false})";
} // namespace

TEST(LineStyle, EmptyObjectReadsAsTheDefaultsColumnAndWritesItInOrder) {
    const LineStyle s = LineStyle::fromJson(json::object());
    const ordered_json written = s.toJson();
    const ordered_json expected = ordered_json::parse(kLineDefaultsColumn);
    // Stops the test on a length mismatch, since the loop below advances w without checking it
    // against written.end().
    ASSERT_EQ(written.size(), expected.size());
    auto w = written.begin();
    for (auto e = expected.begin(); e != expected.end(); ++e, ++w) {
        EXPECT_EQ(w.key(), e.key());
        EXPECT_EQ(w.value(), e.value()) << e.key();
    }
    // The JSON library treats 2 and 2.0 as equal, so the loop above would accept a head code
    // written as a floating-point number. This pins the integer form.
    EXPECT_TRUE(written["headEnd"].is_number_integer());
    EXPECT_EQ(s, LineStyle{});
}

// A head code that is present wins over its flag: headStart 3 with arrowStartHead true stays 3.
// With the code missing or null, true gives 2 and false gives 0. If the flag is missing or null as
// well, the defaults remain, 0 at the start and 2 at the end.
TEST(LineStyle, OlderArrowFlagsDecideOnlyMissingHeads) {
    struct Case {
        const char *json;
        std::int64_t headStart;
        std::int64_t headEnd;
    } cases[] = {
        {R"({})", 0, 2},
        {R"({"arrowStartHead": true})", 2, 2},
        {R"({"arrowStartHead": false})", 0, 2},
        {R"({"arrowEndHead": false})", 0, 0},
        {R"({"arrowEndHead": true})", 0, 2},
        {R"({"arrowStartHead": true, "arrowEndHead": false})", 2, 0},
        {R"({"headEnd": 4, "arrowEndHead": false})", 0, 4},
        {R"({"headStart": 3, "arrowStartHead": true})", 3, 2},
        {R"({"headStart": null, "arrowStartHead": true})", 2, 2},
        {R"({"arrowStartHead": null, "arrowEndHead": null})", 0, 2},
    };
    for (const auto &c : cases) {
        const LineStyle s = LineStyle::fromJson(json::parse(c.json));
        EXPECT_EQ(s.headStart, c.headStart) << c.json;
        EXPECT_EQ(s.headEnd, c.headEnd) << c.json;
    }
}

TEST(LineStyle, OlderFlagsAreNeverWrittenSoTheHeadsTheyImpliedSurviveARewrite) {
    const LineStyle old = LineStyle::fromJson(json::parse(R"({"arrowStartHead": true,
        "arrowEndHead": false, "lineWidth": 6})"));
    const ordered_json written = old.toJson();
    EXPECT_FALSE(written.contains("arrowStartHead"));
    EXPECT_FALSE(written.contains("arrowEndHead"));
    // Goes through text as a saved file would. The end head shows why both codes must be written:
    // were its 0 left out, reading would restore the default 2 and the removed arrow would return.
    const LineStyle again = LineStyle::fromJson(json::parse(written.dump()));
    EXPECT_EQ(again.headStart, 2);
    EXPECT_EQ(again.headEnd, 0);
    EXPECT_EQ(again, old);
}

TEST(LineStyle, WrongTypesFailAndNonFiniteNumbersCannotBeWritten) {
    struct Case {
        const char *key;
        json value;
    } cases[] = {{"arrowStartHead", 1},
                 {"arrowEndHead", "no"},
                 {"headStart", 1.5},
                 {"headEnd", "2"},
                 {"lineJump", 0},
                 {"outlineColor", 3},
                 {"strokeGradientStops", {{{"loc", 0}}}}};
    // The double braces build an object with one member, so each failure can come only from the
    // key under test.
    for (const auto &c : cases)
        EXPECT_THROW(LineStyle::fromJson(json{{c.key, c.value}}), DecodeError)
            << c.key << " = " << c.value.dump();

    // A malformed older flag fails even where a head key makes it irrelevant.
    EXPECT_THROW(LineStyle::fromJson(json{{"headStart", 1}, {"arrowStartHead", "yes"}}),
                 DecodeError);

    LineStyle s;
    // JSON has no infinity and the library would print it as null, which reads back as a missing
    // key. Throwing keeps the value from silently turning into the default width.
    s.widthEnd = std::numeric_limits<double>::infinity();
    EXPECT_THROW(s.toJson(), EncodeError);
}

TEST(LineStyle, CaptureThenApplyLeavesTheAnnotationUnchanged) {
    std::mt19937_64 rng(99);
    for (int round = 0; round < 50; ++round) {
        Annotation a = test::randomAnnotation(rng);
        // apply recomputes dashed from dashStyle, so a random pair that disagrees, such as dashed
        // true with dashStyle 0, would come back changed. Aligning them first makes equality a
        // fair demand.
        a.dashed = a.dashStyle == 1;
        const Annotation before = a;
        LineStyle::from(a).apply(a);
        EXPECT_EQ(a, before) << "round " << round;
    }
}

TEST(LineStyle, ApplySetsDashedFromDashStyleAndLeavesTheArrowFlagsAndOtherFields) {
    // dashed is added by hand because apply derives it, though the style has no field of that
    // name.
    std::set<std::string_view> styleKeys{"dashed"};
    line_style_fields::forEach([&](std::string_view key, auto, auto) { styleKeys.insert(key); });

    std::mt19937_64 rng(5);
    for (std::int64_t dashStyle : {0, 1, 2, 3}) {
        const Annotation before = test::randomAnnotation(rng);
        Annotation after = before;
        LineStyle s;
        s.color = {};
        s.dashStyle = dashStyle;
        s.headStart = 4;
        s.apply(after);
        EXPECT_EQ(after.dashed, dashStyle == 1);
        EXPECT_EQ(after.color, Color::systemRed()) << "an empty colour list gives system red";
        EXPECT_EQ(after.headStart, 4);
        EXPECT_EQ(after.arrowStartHead, before.arrowStartHead);
        EXPECT_EQ(after.arrowEndHead, before.arrowEndHead);
        // Marker rows are discarded at compile time, so key and field are used only on the
        // remaining rows.
        annotation_keys::forEachKey([&]<class R>(const R &row) {
            if constexpr (!std::is_same_v<R, annotation_keys::Marker>) {
                if (styleKeys.count(row.key))
                    return;
                // Copies a single field from the result onto the original and compares whole
                // annotations. A difference can then come only from that field, which lets the
                // message name it.
                Annotation probe = before;
                probe.*row.field = after.*row.field;
                EXPECT_EQ(probe, before) << row.key << " changed";
            }
        });
    }
}
