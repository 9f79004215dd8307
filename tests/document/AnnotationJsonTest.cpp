/*
 * Checks how annotations are written to JSON and read back, one at a time and as lists. The first
 * tests go through the tree reader, Annotation::fromJson, and settle defaults, conversions of
 * older keys, refusals and which keys are written. The later ones use it as the reference for the
 * text readers, fromJsonText and listFromJsonText, which must give the same annotation or the same
 * error. Records are built from base() and with(), annotations from make() or a seeded random
 * generator, so a failure can be repeated.
 */
#include "RandomAnnotation.h"
#include "document/Annotation.h"
#include "foundation/DecodeError.h"
#include "foundation/EncodeError.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

namespace {
// Holds just the constructor's four values, so any other field of the annotation read from it
// comes from the reader's defaults. Tool 1 with these points and this colour matches make(), which
// lets a test compare the two directly.
json base(int tool = 1) {
    return {{"tool", tool}, {"start", {0, 0}}, {"end", {100, 0}}, {"color", {1, 0, 0, 1}}};
}
// Keys in extra replace those already in j, which is how a case puts a bad value in place of a
// good one. nlohmann takes a braced list of pairs that each begin with a string as an object, and
// other braced lists as arrays; hence the extra braces around a list that holds a single record.
json with(json j, const json &extra) {
    for (const auto &[k, v] : extra.items())
        j[k] = v;
    return j;
}
Annotation read(const json &j) {
    return Annotation::fromJson(j);
}
// The writer's object keeps its key order, but the conversion to json sorts the keys by name. A
// round trip therefore also shows that reading does not depend on the order in which the keys were
// written.
Annotation roundTrip(const Annotation &a) {
    return Annotation::fromJson(json(a.toJson()));
}
Annotation make(Tool t = Tool::arrow) {
    return Annotation(t, {0, 0}, {100, 0}, Color::rgba(1, 0, 0, 1));
}
} // namespace

TEST(AnnotationJson, MinimalObjectReadsWithReaderDefaults) {
    Annotation expected = make();
    expected.headEnd = 2; // no "arrowEndHead", which counts as true
    // The defaults for an absent key are not those of a new annotation: a new one is written with
    // a row height of 30, as the next test shows, while a record without the key gets 20. Changing
    // one of the two must not change the other.
    expected.timelineRowH = 20;
    expected.hasTextShadow = true;
    EXPECT_EQ(read(base()), expected);
}

TEST(AnnotationJson, FreshAnnotationRoundTripsExceptTheOlderArrowFlag) {
    const Annotation a = make();
    const json j = a.toJson();
    // Leaving this key out would not mean the same as false, because the reader counts an absent
    // arrowEndHead as true. The flag comes back as false, so the copy is compared with a version
    // of the original that has this one member changed.
    EXPECT_EQ(j["arrowEndHead"], false);
    EXPECT_EQ(j["timelineRowH"], 30);
    // The presence of this key tells the reader that textStyle is not to be converted from the
    // older form. Without it, a text with style 6 would get a new font family, a fill and a larger
    // corner radius when read.
    EXPECT_EQ(j["textV2"], true);
    EXPECT_FALSE(j.contains("shadowEnabled"));
    Annotation expected = a;
    expected.arrowEndHead = false;
    EXPECT_EQ(roundTrip(a), expected);
}

TEST(AnnotationJson, WriterFollowsTheKeyTableOrder) {
    Annotation a = make();
    a.locked = true;
    a.fontFamily = QStringLiteral("Inter");
    const auto j = a.toJson();
    std::vector<std::string> keys;
    for (const auto &[k, v] : j.items())
        keys.push_back(k);
    const std::vector<std::string> head{"tool",     "start",   "end",    "color",
                                        "text",     "points",  "number", "lineWidth",
                                        "fontSize", "opacity", "locked"};
    // Stops the test when there are fewer keys than the list expects, since the next line forms an
    // iterator at begin() + head.size(), which must not lie past the end.
    ASSERT_GE(keys.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + head.size()), head);
    // Gives an iterator instead of an index; comparing two of them with EXPECT_LT tells which key
    // was written first. Only the opening keys are fixed one by one, while the later ones are
    // checked relative to each other.
    auto pos = [&](const std::string &k) { return std::find(keys.begin(), keys.end(), k); };
    EXPECT_LT(pos("outline2Width"), pos("textV2"));
    EXPECT_LT(pos("textV2"), pos("fontFamily"));
    EXPECT_EQ(keys.back(), "hasTextShadow") << "the last key a fresh annotation writes";
}

struct ReadCase {
    const char *name;
    json object;
    // Looks only at the fields its case is about, so a case need not spell out the whole expected
    // annotation.
    std::function<void(const Annotation &)> check;
};

TEST(AnnotationJson, ReadingConvertsOlderFormsAndFillsDefaults) {
    // An older key fills in for a newer one only where the newer one is absent: headEnd 4 beats
    // arrowEndHead, and strength 0.2 beats shadowEnabled. For outlined text, 40 pt gives 3.4, a
    // factor of 0.085; the same factor at 10 pt would give 0.85, but the width does not go below
    // 2. An outline width in the record is kept, even when it is 1.
    const std::vector<ReadCase> cases{
        {"arrowStartHead true gives head 2", with(base(), {{"arrowStartHead", true}}),
         [](const Annotation &a) { EXPECT_EQ(a.headStart, 2); }},
        {"arrowEndHead false gives no head", with(base(), {{"arrowEndHead", false}}),
         [](const Annotation &a) { EXPECT_EQ(a.headEnd, 0); }},
        {"explicit heads win", with(base(), {{"arrowEndHead", true}, {"headEnd", 4}}),
         [](const Annotation &a) { EXPECT_EQ(a.headEnd, 4); }},
        {"shadowEnabled gives strength 0.5", with(base(), {{"shadowEnabled", true}}),
         [](const Annotation &a) { EXPECT_EQ(a.shadowStrength, 0.5); }},
        {"shadowStrength wins over shadowEnabled",
         with(base(), {{"shadowEnabled", true}, {"shadowStrength", 0.2}}),
         [](const Annotation &a) { EXPECT_EQ(a.shadowStrength, 0.2); }},
        {"filled turns the stroke off", with(base(), {{"filled", true}}),
         [](const Annotation &a) { EXPECT_FALSE(a.strokeEnabled); }},
        {"unfilled keeps the stroke", with(base(), {{"filled", false}}),
         [](const Annotation &a) { EXPECT_TRUE(a.strokeEnabled); }},
        {"dashed gives dash style 1", with(base(), {{"dashed", true}}),
         [](const Annotation &a) { EXPECT_EQ(a.dashStyle, 1); }},
        {"blurIsGaussian gives mosaic style 1", with(base(8), {{"blurIsGaussian", true}}),
         [](const Annotation &a) { EXPECT_EQ(a.mosaicStyle, 1); }},
        {"isSquare gives counter shape 1", with(base(9), {{"isSquare", true}}),
         [](const Annotation &a) { EXPECT_EQ(a.counterShape, 1); }},
        {"rounded box text", with(base(10), {{"textStyle", 6}, {"cornerRadius", 4}}),
         [](const Annotation &a) {
             // Style 6 without a textV2 key is converted to three separate fields. The radius is
             // raised to at least 8, so 4 becomes 8, while the next case keeps its 12.
             EXPECT_EQ(a.fontFamily, QStringLiteral("__rounded__"));
             EXPECT_TRUE(a.filled);
             EXPECT_EQ(a.cornerRadius, 8);
         }},
        {"rounded box keeps a larger radius",
         with(base(10), {{"textStyle", 6}, {"cornerRadius", 12}}),
         [](const Annotation &a) { EXPECT_EQ(a.cornerRadius, 12); }},
        {"plain box text gets square corners", with(base(10), {{"textStyle", 4}}),
         [](const Annotation &a) {
             EXPECT_EQ(a.cornerRadius, 0);
             EXPECT_TRUE(a.filled);
             EXPECT_FALSE(a.fontFamily);
         }},
        {"mono box", with(base(10), {{"textStyle", 5}, {"fontFamily", "Inter"}}),
         [](const Annotation &a) { EXPECT_EQ(a.fontFamily, QStringLiteral("__mono__")); }},
        {"rounded style applies to any tool", with(base(5), {{"textStyle", 1}}),
         [](const Annotation &a) {
             // Style 1 changes the font family only. The fill belongs to the box styles, which the
             // cases above and below cover with 4 and 6.
             EXPECT_EQ(a.fontFamily, QStringLiteral("__rounded__"));
             EXPECT_FALSE(a.filled);
         }},
        {"outlined text at 40 pt", with(base(10), {{"textStyle", 2}, {"fontSize", 40}}),
         [](const Annotation &a) { EXPECT_DOUBLE_EQ(a.outlineWidth, 3.4); }},
        {"outlined text at 10 pt", with(base(10), {{"textStyle", 2}, {"fontSize", 10}}),
         [](const Annotation &a) { EXPECT_EQ(a.outlineWidth, 2); }},
        {"outlined text keeps its outline",
         with(base(10), {{"textStyle", 2}, {"fontSize", 40}, {"outlineWidth", 1}}),
         [](const Annotation &a) { EXPECT_EQ(a.outlineWidth, 1); }},
        {"textV2 false still marks a current document",
         with(base(10), {{"textStyle", 6}, {"cornerRadius", 4}, {"textV2", false}}),
         [](const Annotation &a) {
             // It is the key's presence that counts, not its value: even false stops the
             // conversion, so the radius stays 4 and neither family nor fill is set.
             EXPECT_FALSE(a.fontFamily);
             EXPECT_FALSE(a.filled);
             EXPECT_EQ(a.cornerRadius, 4);
         }},
        {"three-entry colour is system red", with(base(), {{"color", {0, 1, 0}}}),
         [](const Annotation &a) { EXPECT_EQ(a.color, Color::systemRed()); }},
        {"null takes the default", with(base(), {{"lineWidth", nullptr}}),
         [](const Annotation &a) { EXPECT_EQ(a.lineWidth, 3); }},
        {"integral float for an integer", with(base(), {{"starPoints", 7.0}}),
         [](const Annotation &a) { EXPECT_EQ(a.starPoints, 7); }},
        {"unknown and differently cased keys are ignored",
         with(base(), {{"LineWidth", "x"}, {"future", {1, 2}}}),
         [](const Annotation &a) { EXPECT_EQ(a.lineWidth, 3); }},
        // Keys one byte off a table key: at the ends, in the middle of a long key, and short.
        {"keys near the table's keys are unknown keys",
         with(base(), {{"lineWidtH", "x"},
                       {"silhouetteGXadientStops", "x"},
                       {"silhouetteGradientStopz", "x"},
                       {"en", "x"},
                       {"yax", "x"},
                       {"pitcH", "x"}}),
         [](const Annotation &a) {
             // Each near miss carries a string. Had the reader matched it to the real key, the
             // read would have been refused with a type error before these checks ran, so reaching
             // them already shows that the keys were ignored.
             EXPECT_EQ(a.lineWidth, 3);
             EXPECT_TRUE(a.silhouetteGradientStops.empty());
             EXPECT_EQ(a.yaw, 0);
             EXPECT_EQ(a.pitch, 0);
         }},
        {"htmlProvenance key", with(base(), {{"htmlProvenance", "AQI="}}),
         [](const Annotation &a) { EXPECT_EQ(a.htmlProvenanceData, QByteArray("\x01\x02", 2)); }},
    };
    for (const auto &c : cases) {
        // The checks are lambdas that know nothing of their case, so the trace is what puts the
        // case name into a failure message.
        SCOPED_TRACE(c.name);
        c.check(read(c.object));
    }
}

struct FailCase {
    const char *name;
    json object;
    // The path to the offending value: record keys are joined by dots and list positions stand in
    // brackets, as in "animKeys[0].params.lineWidth".
    const char *key;
};

TEST(AnnotationJson, MalformedValuesFailTheWholeRecordNamingTheKey) {
    json missingTool = base();
    missingTool.erase("tool");
    // Refusal covers wrong types, values outside a code's range, missing required keys and numbers
    // too large to work with. Null is refused for start, although for an optional key such as
    // lineWidth it means the default. The base64 "AQI" fails because it is three characters long
    // and lacks its padding. The groupID 18446744073709551615 is 2^64 - 1, which fits an unsigned
    // 64-bit integer but not the signed one the field needs.
    const std::vector<FailCase> cases{
        {"missing tool", missingTool, "tool"},
        {"null start", with(base(), {{"start", nullptr}}), "start"},
        {"tool 22", with(base(), {{"tool", 22}}), "tool"},
        {"tool -1", with(base(), {{"tool", -1}}), "tool"},
        {"text style 7", with(base(), {{"textStyle", 7}}), "textStyle"},
        {"string for a number", with(base(), {{"lineWidth", "3"}}), "lineWidth"},
        {"number for a boolean", with(base(), {{"filled", 1}}), "filled"},
        {"fraction for an integer", with(base(), {{"number", 1.5}}), "number"},
        {"point of three numbers", with(base(), {{"end", {1, 2, 3}}}), "end"},
        {"string in a colour", with(base(), {{"fillColor", {1, "0", 0, 1}}}), "fillColor[1]"},
        {"bad base64", with(base(), {{"imagePNG", "AQI"}}), "imagePNG"},
        {"base64 with a line break", with(base(), {{"imagePNG", "AQID\nBA=="}}), "imagePNG"},
        {"nested keyframe without t", with(base(), {{"animKeys", {{{"cx", 0}, {"cy", 0}}}}}),
         "animKeys[0].t"},
        {"keyframe ease 4",
         with(base(), {{"animKeys", {{{"t", 0}, {"cx", 0}, {"cy", 0}, {"ease", 4}}}}}),
         "animKeys[0].ease"},
        {"loop without delay",
         with(base(), {{"animLoop", {{"period", 1}, {"count", 1}, {"alternate", false}}}}),
         "animLoop.delay"},
        {"run without length", with(base(), {{"textRuns", {json::object()}}}),
         "textRuns[0].length"},
        {"shadowEnabled not a boolean", with(base(), {{"shadowEnabled", "yes"}}), "shadowEnabled"},
        // Values that would overflow or hang the geometry and the rasterisers later.
        {"infinite number", with(base(), {{"end", {std::numeric_limits<double>::infinity(), 0}}}),
         "end"},
        {"absurd coordinate", with(base(), {{"points", {{0, 0}, {1e300, 5}}}}), "points[1]"},
        {"absurd line width", with(base(), {{"lineWidth", 1e12}}), "lineWidth"},
        // The legacy shadow strength becomes a blur radius of 28·s + 4.
        {"absurd shadow strength", with(base(), {{"shadowStrength", 1e12}}), "shadowStrength"},
        {"absurd star points", with(base(17), {{"starPoints", 2000000000}}), "starPoints"},
        {"absurd shadow blur", with(base(), {{"shadows", {{{"blur", 1e15}}}}}), "shadows[0].blur"},
        // A keyframe value is applied as is to the field it animates (a line width here), so it
        // keeps the field's own bound.
        {"absurd keyframe parameter",
         with(base(), {{"animKeys",
                        {{{"t", 0}, {"cx", 0}, {"cy", 0}, {"params", {{"lineWidth", 1e300}}}}}}}),
         "animKeys[0].params.lineWidth"},
        {"integer beyond 64 bits", json::parse(R"({"tool":1,"start":[0,0],"end":[1,0],
                                   "color":[1,0,0,1],"groupID":18446744073709551615})"),
         "groupID"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            read(c.object);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining cases still run. An exception of another type is not caught here
            // and fails the whole test.
            ADD_FAILURE() << "read succeeded";
        } catch (const DecodeError &e) {
            EXPECT_EQ(e.key(), c.key);
            EXPECT_FALSE(e.localizedDescription().isEmpty());
        }
    }
    // A record must be an object at the top level too. An array is refused with the same exception
    // type, so callers need to handle only one.
    EXPECT_THROW(Annotation::fromJson(json::array()), DecodeError);
}

TEST(AnnotationJson, NonFiniteNumberFailsTheWrite) {
    Annotation a = make();
    a.rotation = std::numeric_limits<double>::infinity();
    // JSON has no infinity, and nlohmann would print one as null. Since null reads as the default
    // for an optional key, a write that let it through would lose the value without any error.
    EXPECT_THROW(a.toJson(), EncodeError);
    a = make();
    a.animKeys.push_back(AnimKeyframe{});
    a.animKeys[0].params["lineWidth"] = std::nan("");
    try {
        a.toJson();
        FAIL();
    } catch (const EncodeError &e) {
        // The writer names the parameter inside its keyframe but not the keyframe's place in the
        // list, so this path is shorter than the reader's "animKeys[0].params.lineWidth".
        EXPECT_EQ(e.key(), "params.lineWidth");
    }
}

TEST(AnnotationJson, GroupedKeysAreDroppedWhileTheirSwitchIsOff) {
    // All the switches are off here: magScope, clipAudioOn and htmlSource are left as created, and
    // a negative videoSrcIn turns off both video keys. The values behind them are set to something
    // other than their defaults, so that losing them can be seen after reading.
    Annotation a = make(Tool::magnifier);
    a.magMonitorStart = {5, 6};
    a.clipAudioVolume = 0.5;
    a.htmlPadX = 4;
    a.videoSrcIn = -0.5;
    a.videoSrcOut = 9;
    const json j = a.toJson();
    for (const char *k : {"magMonitorStart", "magMonitorEnd", "clipAudioVolume", "htmlScale",
                          "htmlPadX", "videoSrcIn", "videoSrcOut"})
        EXPECT_FALSE(j.contains(k)) << k;
    const Annotation b = read(j);
    // What was dropped comes back as the default and not as the value that was set: videoSrcIn was
    // -0.5 and returns as -1, and videoSrcOut loses its 9.
    EXPECT_EQ(b.magMonitorStart, QPointF(0, 0));
    EXPECT_EQ(b.clipAudioVolume, 1);
    EXPECT_EQ(b.htmlPadX, 0);
    EXPECT_EQ(b.videoSrcIn, -1);
    EXPECT_EQ(b.videoSrcOut, -1);

    a.magScope = true;
    a.clipAudioOn = true;
    a.htmlSource = QStringLiteral("<p>");
    // Zero is a valid start and counts as on, so the border lies between negative values and zero.
    // The other values are still in a from before, because writing does not change the annotation.
    a.videoSrcIn = 0;
    const Annotation c = roundTrip(a);
    EXPECT_EQ(c.magMonitorStart, QPointF(5, 6));
    EXPECT_EQ(c.clipAudioVolume, 0.5);
    EXPECT_EQ(c.htmlPadX, 4);
    EXPECT_EQ(c.videoSrcIn, 0);
    EXPECT_EQ(c.videoSrcOut, 9);
}

// The older blur flag must not turn a saved square mosaic (style 0) into a blur on reopening.
TEST(AnnotationJson, LegacyFlagsNeverOverrideAWrittenCode) {
    // Pairs each older flag with the newer code it stands in for: gaussian with mosaic, square
    // with shape. A flag that is on implies code 1, and one that is off implies 0.
    struct Case {
        bool gaussian;
        std::int64_t mosaic;
        bool square;
        std::int64_t shape;
    };
    // In the first case both flags are on while both codes are 0. If the writer left out a code
    // merely because it is 0, the reader would infer 1 from the flag and the annotation would come
    // back changed. Hence a code has to be written whenever it differs from what its flag implies.
    for (const Case c : {Case{true, 0, true, 0}, Case{true, 1, false, 1}, Case{false, 0, true, 1},
                         Case{false, 3, false, 0}, Case{true, 2, true, 3}}) {
        Annotation a = make(Tool::blur);
        a.blurIsGaussian = c.gaussian;
        a.mosaicStyle = c.mosaic;
        a.isSquare = c.square;
        a.counterShape = c.shape;
        const Annotation b = roundTrip(a);
        EXPECT_EQ(b.mosaicStyle, c.mosaic);
        EXPECT_EQ(b.counterShape, c.shape);
    }
    Annotation plain = make(Tool::blur);
    EXPECT_FALSE(plain.toJson().contains("mosaicStyle")) << "still left out when inferable";
}

TEST(AnnotationJson, SmartInvertIsWrittenOnlyWhenOn) {
    Annotation a = make();
    a.smartInvert.sensitivity = 80;
    // With the mode left as created nothing is written, so the sensitivity of 80 is lost as well
    // and the round trip gives a default SmartInvert. Setting mode to 2 keeps both values.
    EXPECT_FALSE(a.toJson().contains("smartInvert"));
    EXPECT_EQ(roundTrip(a).smartInvert, SmartInvert{}) << "comes back as the new value";
    a.smartInvert.mode = 2;
    EXPECT_EQ(roundTrip(a).smartInvert, a.smartInvert);
}

// The text reader (simdjson) and the tree reader (nlohmann) give the same annotation or the same
// error for the same text, also where the parsers differ: a key given twice, a byte-order mark,
// an integer beyond 64 bits, or no JSON at all.
TEST(AnnotationJson, TextReaderAgreesWithTheTreeReader) {
    // Left without its closing brace so that cases can append members. Used alone, it serves as
    // the case of broken text.
    const std::string head = R"({"tool":10,"start":[0,0],"end":[100,0],"color":[1,0,0,1])";
    // The members of a random annotation in another order than the writer's.
    auto reordered = [](std::uint64_t seed, auto &&order) {
        std::mt19937_64 rng(seed);
        // ordered_json keeps the members as the writer placed them, so order() starts from the
        // writer's sequence. A plain json object would have sorted them by name first.
        const auto object = nlohmann::ordered_json::parse(test::randomAnnotation(rng).toJsonText());
        std::vector<std::pair<std::string, nlohmann::ordered_json>> members;
        for (const auto &[key, value] : object.items())
            members.emplace_back(key, value);
        order(members, rng);
        // The text is put together by hand because the order of the members is the point. A size
        // above 1 means that something follows the opening brace, so a comma is due; dumping the
        // key through json adds its quotes and escapes.
        std::string text = "{";
        for (const auto &[key, value] : members)
            text += (text.size() > 1 ? "," : "") + json(key).dump() + ":" + value.dump();
        return text + "}";
    };
    // Cases are raw text because a json object could not hold the same key twice. No results are
    // listed: the tree reader supplies them. nlohmann keeps the last of two equal keys, so
    // "lineWidth":"x" followed by "lineWidth":7 must read as 7. When two keys are malformed, the
    // one earlier in the key table is reported, whichever comes first in the text.
    const std::vector<std::pair<const char *, std::string>> cases{
        {"minimal", head + "}"},
        {"every key of a random annotation",
         [] {
             std::mt19937_64 rng(5);
             return test::randomAnnotation(rng).toJsonText();
         }()},
        {"every key, backwards",
         reordered(6, [](auto &m, auto &) { std::reverse(m.begin(), m.end()); })},
        {"every key, shuffled",
         reordered(7, [](auto &m, auto &rng) { std::shuffle(m.begin(), m.end(), rng); })},
        {"constructor's keys last, the tool given twice",
         R"({"lineWidth":3,"tool":"x","color":[0,1,0,1],"end":[5,6],"start":[1,2],"tool":4})"},
        {"constructor's key null", R"({"tool":null,"start":[0,0],"end":[1,1],"color":[0,0,0,1]})"},
        {"reader default restored by null", head + R"(,"timelineRowH":null})"},
        {"older flags after the keys they stand in for",
         head + R"(,"shadowStrength":null,"headEnd":null,"arrowEndHead":true,)" +
             R"("shadowEnabled":true})"},
        {"two malformed keys, later one first in the table",
         R"({"number":"y","tool":1,"start":"x","end":[1,1],"color":[0,0,0,1]})"},
        {"repeated key, last wins", head + R"(,"lineWidth":5,"lineWidth":7})"},
        {"keys one byte off a table key",
         head + R"(,"silhouetteGXadientStops":"x","lineWidtH":"x","en":"x","yax":"x"})"},
        {"repeated key, last is null", head + R"(,"lineWidth":5,"lineWidth":null})"},
        {"repeated key, first is malformed", head + R"(,"lineWidth":"x","lineWidth":7})"},
        {"repeated key inside a keyframe",
         head + R"(,"animKeys":[{"t":0,"cx":0,"cy":1,"cy":"x"}]})"},
        {"repeated parameter",
         head + R"(,"animKeys":[{"t":0,"cx":0,"cy":0,)" + R"("params":{"b":1,"a":1e300,"b":2}}]})"},
        {"parameters out of key order, one given twice",
         head + R"(,"animKeys":[{"t":0,"cx":0,"cy":0,"params":{"c":1,"a":2,"c":3,"b":4}}]})"},
        {"repeated parameter, first is malformed",
         head + R"(,"animKeys":[{"t":0,"cx":0,"cy":0,"params":{"a":"x","b":1,"a":3}}]})"},
        {"malformed parameters, the later one first in key order",
         head + R"(,"animKeys":[{"t":0,"cx":0,"cy":0,"params":{"b":"x","a":"y"}}]})"},
        {"nested records' keys in another order than the writer's",
         head + R"(,"animKeys":[{"ease":1,"scale":2,"cy":1,"cx":0,"t":0}],)" +
             R"("shadows":[{"taper":1,"type":"inner","blur":3,"color":[0,0,0,1],"opacity":0.5}]})"},
        {"older text form", head + R"(,"textStyle":6,"cornerRadius":4})"},
        {"textV2 null still marks a current document", head + R"(,"textStyle":6,"textV2":null})"},
        {"shadowEnabled malformed", head + R"(,"shadowStrength":1,"shadowEnabled":2})"},
        {"errors in table order, not text order", head + R"(,"textWrapWidth":"x","number":"y"})"},
        {"byte-order mark", "\xef\xbb\xbf" + head + "}"},
        {"integer beyond 64 bits for a number", head + R"(,"opacity":100000000000000000000})"},
        {"integer beyond 64 bits for an integer", head + R"(,"groupID":100000000000000000000})"},
        {"unsigned beyond the signed range", head + R"(,"groupID":18446744073709551615})"},
        {"minus zero", head + R"(,"rotation":-0,"yaw":-0.0})"},
        {"nested list element", head + R"(,"clipColorCurve":[[1],[2,"x"]]})"},
        {"colour element", head + R"(,"fillColor":[1,0,null,1]})"},
        {"bad base64", head + R"(,"smartPayload":"AQI"})"},
        {"not an object", "[1,2]"},
        {"missing tool", R"({"start":[0,0],"end":[1,1],"color":[0,0,0,1]})"},
        {"broken text", head},
        {"trailing garbage", head + "} x"},
        {"lone surrogate", head + R"(,"text":"\udc00"})"},
    };
    // Turns a read into a string so that success and both kinds of failure can be compared with
    // one check. The messages are part of it, so the two readers must agree on the wording of an
    // error as well as on its key.
    auto outcome = [](auto &&read) -> std::string {
        try {
            return "read " + read().toJsonText();
        } catch (const DecodeError &e) {
            return "refused " + e.key() + ": " + e.what();
        } catch (const json::exception &e) {
            return std::string("not JSON: ") + e.what();
        }
    };
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        // The parse belongs inside the lambda: for text that is not JSON it throws, and outcome()
        // has to catch that.
        const std::string viaTree =
            outcome([&] { return Annotation::fromJson(json::parse(text)); });
        EXPECT_EQ(outcome([&] { return Annotation::fromJsonText(text); }), viaTree);
    }
}

// A list's text is its annotations' texts in order, however their lengths vary along it, and it
// holds no more than twice its length in memory even when the first annotations are far longer
// than the rest (the room for the text is judged from the first ones).
TEST(AnnotationJson, ListTextIsItsAnnotationsTextsWhateverTheirLengths) {
    // Tells where the 20000-character texts sit in the list: in none of the annotations, in the
    // leading ones, or in the last one only.
    enum class Long { nowhere, firstEighth, last };
    const struct {
        std::size_t count;
        Long where;
    } cases[] = {{0, Long::nowhere},      {1, Long::last},         {9, Long::firstEighth},
                 {40, Long::nowhere},     {40, Long::firstEighth}, {40, Long::last},
                 {300, Long::firstEighth}};
    for (const auto &c : cases) {
        std::vector<Annotation> list;
        for (std::size_t i = 0; i < c.count; ++i) {
            // The leading group has at least 8 members: 8 of 9, 8 of 40, since 40 / 8 is only 5,
            // and 37 of 300. Where the long texts come first, an estimate made from them is far
            // too large for the short notes that follow; where only the last is long, it is far
            // too small.
            const bool isLong =
                (c.where == Long::firstEighth && i < std::max<std::size_t>(8, c.count / 8)) ||
                (c.where == Long::last && i + 1 == c.count);
            Annotation a = make(Tool::text);
            a.text = isLong ? QString(20000, QChar(u'x')) : QStringLiteral("note %1").arg(i);
            list.push_back(a);
        }
        std::string expected = "[";
        for (std::size_t i = 0; i < list.size(); ++i)
            expected += (i ? "," : "") + list[i].toJsonText();
        expected += "]";
        const std::string text = Annotation::listToJsonText(list);
        EXPECT_EQ(text, expected) << c.count;
        // An empty string already has some capacity of its own in common libraries. For the empty
        // list, "[]", twice the length is only 4, so that built-in capacity has to be allowed as
        // the lower limit.
        EXPECT_LE(text.capacity(), std::max(2 * text.size(), std::string().capacity())) << c.count;
    }
}

TEST(AnnotationJson, ListsAreWrittenAndReadInDocumentOrder) {
    std::mt19937_64 rng(11);
    const std::vector<Annotation> list{test::randomAnnotation(rng), make(Tool::text),
                                       test::randomAnnotation(rng)};
    const std::string text = Annotation::listToJsonText(list);
    nlohmann::ordered_json expected = nlohmann::ordered_json::array();
    for (const auto &a : list)
        expected.push_back(a.toJson());
    // dump() without arguments adds no spaces or line breaks, so the list writer must produce the
    // compact form byte for byte.
    EXPECT_EQ(text, expected.dump());
    const auto back = Annotation::listFromJsonText(text);
    ASSERT_EQ(back.size(), list.size());
    // Compared with the tree reader's result for the same element and not with list[i], because a
    // round trip may change an annotation, for example when values behind a switch that is off are
    // dropped.
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(back[i], Annotation::fromJson(json(expected[i]))) << i;
    EXPECT_TRUE(Annotation::listFromJsonText("[]").empty());

    struct Bad {
        std::string text;
        const char *key;
    };
    // The path of a failing element starts with its index, counted from 0, so a fault in the
    // second one begins with "[1]". Text that is JSON but not a list has no element to name and
    // gives an empty key.
    const Bad bad[] = {
        {"[" + list[1].toJsonText() + R"(,{"tool":1,"end":[1,1],"color":[0,0,0,1]}])", "[1].start"},
        {"[" + list[1].toJsonText() + R"(,{"tool":1,"start":[0,0],"end":[1,1],)" +
             R"("color":[0,0,0,1],"points":[[0,0],[1]]}])",
         "[1].points[1]"},
        {"{}", ""},
    };
    for (const auto &b : bad) {
        // A byte-order mark sends the text to nlohmann's parser: both paths name the same key.
        for (const std::string &prefix : {std::string(), std::string("\xef\xbb\xbf")}) {
            try {
                Annotation::listFromJsonText(prefix + b.text);
                ADD_FAILURE() << b.text;
            } catch (const DecodeError &e) {
                EXPECT_EQ(e.key(), b.key);
            }
        }
    }
}

// The list reader (simdjson) gives what the tree reader gives for the same text (a byte-order
// mark sends the text to nlohmann's parser and the tree reader): the same annotations or the same
// error, for documents and for hostile text alike, around simdjson's limits too.
TEST(AnnotationJson, ListReaderAgreesWithTheTreeReaderOnHostileText) {
    std::mt19937_64 rng(23);
    std::vector<Annotation> annotations;
    for (int i = 0; i < 6; ++i)
        annotations.push_back(test::randomAnnotation(rng));
    // A plain annotation goes last because the line after next takes its text as the short, valid
    // element from which most cases are built.
    annotations.push_back(make(Tool::text));
    const std::string document = Annotation::listToJsonText(annotations);
    const std::string one = annotations.back().toJsonText();
    const std::string head = R"({"tool":10,"start":[0,0],"end":[100,0],"color":[1,0,0,1])";
    // Lists long enough to be read on several threads: a written document, and lists whose
    // elements fail at two places far apart (the first one in the list must be named).
    std::vector<Annotation> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(test::randomAnnotation(rng));
    // Builds a list of 300 elements that are valid except at the given positions, where the text
    // passed in stands instead. With two bad positions the error must name the lower one.
    auto failingAt = [&](std::initializer_list<std::pair<int, std::string>> bad) {
        std::string text = "[";
        for (int i = 0; i < 300; ++i) {
            std::string element = one;
            for (const auto &[at, member] : bad)
                if (at == i)
                    element = member;
            text += (i ? "," : "") + element;
        }
        return text + "]";
    };
    const std::string wrongType = head + R"(,"lineWidth":"x"})";
    const std::string missingKey = R"({"tool":1,"end":[1,1],"color":[0,0,0,1]})";
    // The list and its object already take two levels, so a depth of 1022 makes 1024 in all, which
    // is simdjson's default limit, and 1023 goes one past it. Text beyond the limit must still
    // give the tree reader's result.
    auto nested = [&](int depth) {
        return "[" + head + R"(,"x":)" + std::string(depth, '[') + std::string(depth, ']') + "}]";
    };
    struct Case {
        std::string name;
        // A std::string and not a C string, since one case has a NUL byte in the middle and a C
        // string would end there.
        std::string text;
    };
    // Results are not listed, because each text is compared with its own reading through the other
    // path. The loops below add 27 literals for each of 8 keys, 216 cases, and then six cuts of
    // the document. The cut at document.size() - 1 removes just the closing bracket.
    std::vector<Case> cases{
        {"document", document},
        {"empty", "[]"},
        {"space everywhere", " [\n" + one + " ,\t" + one + "\r\n] "},
        {"repeated key", "[" + head + R"(,"lineWidth":5,"lineWidth":7}])"},
        {"repeated key, last null", "[" + head + R"(,"lineWidth":5,"lineWidth":null}])"},
        {"keyframe with a repeated key",
         "[" + head + R"(,"animKeys":[{"t":0,"cx":0,"cy":1,"cy":2}]}])"},
        {"escapes and brackets in a text",
         "[" + head + R"(,"text":"}]\"{[\\\u005c\ud83d\ude00"},)" + one + "]"},
        {"huge number", "[" + head + R"(,"opacity":1e400}])"},
        {"integer beyond 64 bits", "[" + head + R"(,"groupID":100000000000000000000}])"},
        {"unsigned beyond the signed range", "[" + head + R"(,"groupID":18446744073709551615}])"},
        {"nesting at simdjson's depth limit", nested(1022)},
        {"nesting one past the depth limit", nested(1023)},
        {"very deep nesting", nested(5000)},
        {"invalid UTF-8", "[" + head + ",\"text\":\"a\xff\"}]"},
        {"overlong UTF-8", "[" + head + ",\"text\":\"\xc0\xaf\"}]"},
        {"cut UTF-8 sequence", "[" + head + ",\"text\":\"\xe6\x97\"}]"},
        {"lone surrogate", "[" + head + R"(,"text":"\udc00"}])"},
        {"wrong type in the second object", "[" + one + "," + head + R"(,"lineWidth":"x"}])"},
        {"missing key", R"([{"tool":1,"end":[1,1],"color":[0,0,0,1]}])"},
        {"wrong type, and no JSON further on", "[" + head + R"(,"lineWidth":"x"},)" + one + ",{]"},
        {"element not an object", "[" + one + ",1]"},
        {"not an array", one},
        {"nested list", "[[" + one + "]]"},
        {"trailing comma", "[" + one + ",]"},
        {"missing comma", "[" + one + one + "]"},
        {"text after the list", "[" + one + "] x"},
        {"null", "null"},
        {"no text", ""},
        {"NUL inside", "[" + one + std::string(1, '\0') + "]"},
        {"unknown key holding no JSON", "[" + head + R"(,"x":[1,tru]}])"},
        {"marker of another type", "[" + head + R"(,"textV2":1}])"},
        {"shadow marker of another type", "[" + head + R"(,"shadowEnabled":"yes"}])"},
        {"point of three numbers", "[" + head + R"(,"calloutTailBase1":[1,2,3]}])"},
        {"record holding no JSON", "[" + head + R"(,"animLoop":{"a":[1,}})" + "}]"},
        {"long document", Annotation::listToJsonText(many)},
        {"long list failing near both ends", failingAt({{2, wrongType}, {297, missingKey}})},
        {"long list failing at its end and start", failingAt({{0, missingKey}, {299, wrongType}})},
        {"long list failing at neighbours", failingAt({{149, wrongType}, {150, missingKey}})},
        {"long list failing at its last", failingAt({{299, wrongType}})},
        {"long list, element not an object", failingAt({{40, "1"}, {260, wrongType}})},
    };
    // Scalars in each of their literal forms, under rows of numbers, bounded numbers, integers,
    // counts, codes, flags and texts: the reader's inline reading of scalars must take and refuse
    // what the tree reader takes and refuses.
    for (const char *key : {"opacity", "lineWidth", "groupID", "htmlFPS", "textStyle", "locked",
                            "text", "counterValue"})
        for (const char *literal :
             {"0", "-0", "-0.0", "1", "2.5", "1e2", "1E-2", "-9223372036854775808",
              "9223372036854775807", "9223372036854775808", "1e19", "4e20", "1e308", "1e309",
              "10001", "-10001", "6", "7", "0.1e1", "01", "1.", "true", "false", "\"a\\u00e9\"",
              "\"\"", "[]", "{}"})
            cases.push_back({std::string(key) + ": " + literal,
                             "[" + head + ",\"" + key + "\":" + literal + "}]"});
    // Cut anywhere: the place where an object ends, inside a string, inside a number.
    for (const std::size_t at : {std::size_t(1), one.size(), one.size() + 1, document.size() / 3,
                                 document.size() / 2, document.size() - 1})
        cases.push_back({"cut after " + std::to_string(at), document.substr(0, at)});

    auto outcome = [](const std::string &text) -> std::string {
        try {
            // The texts of all annotations are collected, so a wrong element or a wrong number of
            // elements shows in the comparison, not just whether the read succeeded.
            std::string out = "read";
            for (const Annotation &a : Annotation::listFromJsonText(text))
                out += " " + a.toJsonText();
            return out;
        } catch (const DecodeError &e) {
            return "refused " + e.key() + ": " + e.what();
        } catch (const json::exception &) {
            return "not JSON"; // the message counts the byte-order mark in its positions
        }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The mark in front changes the path and not the content. For text that is not JSON, both
        // sides only have to agree that it is not.
        EXPECT_EQ(outcome(c.text), outcome("\xef\xbb\xbf" + c.text));
    }
}

// Long lists are read on several threads: each annotation is what reading its object alone gives
// (and is written back to its text), in list order and with an identity box of its own; of
// several failing elements the first one in the list is named, however far behind it the others
// lie and whichever thread met them.
TEST(AnnotationJson, LongListsReadAsTheirAnnotationsOneByOne) {
    std::mt19937_64 rng(47);
    std::vector<Annotation> list;
    // Every third annotation is a plain one, so short and long elements alternate and the objects
    // do not start at regular distances in the text.
    for (int i = 0; i < 400; ++i)
        list.push_back(i % 3 ? test::randomAnnotation(rng) : make(Tool::text));
    const auto back = Annotation::listFromJsonText(Annotation::listToJsonText(list));
    ASSERT_EQ(back.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The reference is each object read alone, which involves no list and no other thread. A
        // mix-up of order would show here, since neighbouring elements differ.
        EXPECT_EQ(back[i], Annotation::fromJsonText(list[i].toJsonText())) << i;
        EXPECT_EQ(back[i].toJsonText(), list[i].toJsonText()) << i;
        // Compares each annotation with all earlier ones, 79800 pairs for 400 elements. The
        // assertion stops at the first shared identity, since one mistake could otherwise report
        // thousands of times.
        for (std::size_t j = 0; j < i; ++j)
            ASSERT_NE(back[i].mcpIdentity, back[j].mcpIdentity) << i << " " << j;
    }

    // The good elements are the rich ones above, so that a band reaches a failing element late
    // in it long after the next band met one at its start (400 elements make 3 bands of 133).
    const std::string bad =
        R"({"tool":1,"start":[0,0],"end":[1,1],"color":[0,0,0,1],"opacity":"x"})";
    // The pairs sit on the band borders: with bands of 133, element 132 ends the first and 133
    // starts the second, and likewise 265 and 266. Other rows put failures in distant bands,
    // several within one band, or only at the very last element, 399. In each the lowest index
    // must be named.
    const struct {
        std::vector<std::size_t> failing;
        const char *key;
    } cases[] = {
        {{132, 133}, "[132].opacity"},      {{265, 266}, "[265].opacity"},
        {{99, 350}, "[99].opacity"},
        {{3, 396}, "[3].opacity"},          {{1, 100, 200, 300}, "[1].opacity"},
        {{248, 249, 250}, "[248].opacity"}, {{399}, "[399].opacity"},
    };
    for (const auto &c : cases) {
        std::string text = "[";
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The same good elements are used in every case and only the listed positions are
            // replaced, so the cases differ only in where the failures lie.
            const bool fails = std::find(c.failing.begin(), c.failing.end(), i) != c.failing.end();
            text += (i ? "," : "") + (fails ? bad : list[i].toJsonText());
        }
        text += "]";
        // Again and again: a later band finishing first must never get its error through.
        for (int round = 0; round < 20; ++round) {
            try {
                Annotation::listFromJsonText(text);
                ADD_FAILURE() << c.key;
            } catch (const DecodeError &e) {
                // The key includes the index, so an error from a later band would show as a
                // different key even though the fault itself is the same.
                EXPECT_EQ(e.key(), c.key);
            }
        }
    }
}
