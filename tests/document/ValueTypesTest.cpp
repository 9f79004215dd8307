/*
 * Checks the small value types of a document one by one: how they read JSON, which keys they write
 * and in what order, and what they do with missing or malformed input. Most tests build a value,
 * write it with toJson, read it back with fromJson and compare. The types differ on purpose in
 * strictness, some filling in a default for a missing key and others throwing DecodeError, and the
 * expectations pin that down for each. Some cases also go through the text reader, which must
 * agree with the reader of parsed JSON.
 */
#include "document/Color.h"
#include "document/ColorAdjustment.h"
#include "document/GlobalLight.h"
#include "document/GradientSpec.h"
#include "document/HalftoneSpec.h"
#include "document/MeshSpec.h"
#include "document/ShadowSpec.h"
#include "document/SmartInvert.h"
#include "document/TextStyleRun.h"
#include "document/Tool.h"
#include "document/VectorSubpath.h"
#include "foundation/DecodeError.h"
#include "foundation/JsonReadDom.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {
TextStyleRun valueRunOf(std::int64_t length) {
    TextStyleRun r;
    r.length = length;
    return r;
}
} // namespace
using nlohmann::json;

namespace {
// Takes ordered_json, which keeps keys in the order they were added, so comparing the list checks
// the writing order as well. Pass the result of toJson directly: a plain json would sort the keys
// first.
std::vector<std::string> keysOf(const nlohmann::ordered_json &j) {
    std::vector<std::string> keys;
    for (const auto &[k, v] : j.items())
        keys.push_back(k);
    return keys;
}
} // namespace

// Codes run from 0 to 21, so -1 and 22 are the nearest values outside. Shortcuts are accepted in
// upper and lower case, but must be a single known letter.
TEST(Tool, CodesAndShortcuts) {
    EXPECT_FALSE(ToolInfo::fromRaw(22));
    EXPECT_FALSE(ToolInfo::fromRaw(-1));
    EXPECT_EQ(ToolInfo::fromRaw(19), Tool::curve);
    EXPECT_EQ(ToolInfo::allCases().back(), Tool::pen);
    EXPECT_EQ(ToolInfo::fromShortcut("V"), Tool::select);
    EXPECT_EQ(ToolInfo::fromShortcut("A"), Tool::curve);
    EXPECT_EQ(ToolInfo::fromShortcut("j"), Tool::object);
    for (const char *none : {"vv", "1", "", "z"})
        EXPECT_FALSE(ToolInfo::fromShortcut(none)) << none;
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(ToolInfo::symbol(Tool::blur), "checkerboard.rectangle");
    EXPECT_EQ(ToolInfo::tooltip(Tool::star), QStringLiteral("星"));
}

// Two kinds of bad input are kept apart: a list of numbers with the wrong count, or with a NaN,
// becomes system red, while JSON of the wrong type throws.
TEST(Color, ComponentsAndSystemRed) {
    const Color red = Color::systemRed();
    EXPECT_EQ(red.rgbaComponents(), (std::vector<double>{1, 59 / 255.0, 48 / 255.0, 1}));
    EXPECT_EQ(Color::fromRGBA({0.1, 0.2, 0.3, 0.4}), Color::rgba(0.1, 0.2, 0.3, 0.4));
    // Lengths 0, 3 and 5. The first element spells out its type because the compiler cannot deduce
    // one from the bare inner braces.
    for (const auto &wrong : {std::vector<double>{}, {0, 1, 0}, {0, 1, 0, 1, 1}})
        EXPECT_EQ(Color::fromRGBA(wrong), red);
    // NaN is unequal to itself, so a component kept as NaN would fail this comparison.
    EXPECT_EQ(Color::rgba(std::nan(""), 0, 0, 1).rgbaComponents(), red.rgbaComponents());
    EXPECT_THROW(Color::fromJson(json{1, 0, "0", 1}, "c"), DecodeError);
    EXPECT_THROW(Color::fromJson(json("red"), "c"), DecodeError);
}

TEST(TextStyleRunAndVectorSubpath, Coding) {
    // A braced list of pairs with string keys becomes a JSON object, here {"length":3}.
    const TextStyleRun r = TextStyleRun::fromJson(json{{"length", 3}});
    EXPECT_EQ(r, valueRunOf(3));
    EXPECT_EQ(keysOf(r.toJson()), std::vector<std::string>{"length"});
    EXPECT_THROW(TextStyleRun::fromJson(json::object()), DecodeError);
    // Each field is set, so one lost on the way would show. Converting to plain json sorts the
    // keys, which also shows that reading does not depend on their order.
    TextStyleRun full{4, 12.0, std::vector<double>{1, 0, 0, 1}, 0.3, true};
    EXPECT_EQ(TextStyleRun::fromJson(json(full.toJson())), full);

    const VectorSubpath v = VectorSubpath::fromJson(json::object());
    EXPECT_TRUE(v.anchors.empty() && v.tangents.empty() && v.closed);
    EXPECT_EQ(keysOf(v.toJson()), (std::vector<std::string>{"anchors", "tangents", "closed"}));
    // Closed is false here because a missing key reads as true; a lost flag would otherwise go
    // unnoticed.
    VectorSubpath w{{{1, 2}}, {{3, 4}}, {{5, 6}}, false};
    EXPECT_EQ(VectorSubpath::fromJson(json(w.toJson())), w);
}

TEST(ShadowSpec, LenientReadingAndSparseWriting) {
    EXPECT_EQ(keysOf(ShadowSpec{}.toJson()),
              (std::vector<std::string>{"type", "color", "opacity", "offsetX", "offsetY", "blur"}));
    EXPECT_EQ(ShadowSpec::fromJson(json::object()), ShadowSpec{});
    struct Case {
        json in;
        std::function<bool(const ShadowSpec &)> ok;
    };
    // Names that match nothing fall back rather than throw: "glow" reads as drop and "screen" as
    // normal. "linearBurn" is no such fallback, since it reads as multiply.
    const std::vector<Case> cases{
        {{{"type", "text"}}, [](auto &s) { return s.type == ShadowSpec::Kind::drop; }},
        {{{"type", "glow"}}, [](auto &s) { return s.type == ShadowSpec::Kind::drop; }},
        {{{"type", "long"}}, [](auto &s) { return s.type == ShadowSpec::Kind::long_; }},
        {{{"blend", "linearBurn"}}, [](auto &s) { return s.blend == ShadowSpec::Blend::multiply; }},
        {{{"blend", "screen"}}, [](auto &s) { return s.blend == ShadowSpec::Blend::normal; }},
        {{{"contour", "soft"}}, [](auto &s) { return s.contour == ShadowSpec::Contour::gaussian; }},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(c.ok(ShadowSpec::fromJson(c.in))) << c.in.dump();
    // The fields are set in another order than they are written in, so the check below shows that
    // the writer's order is fixed and that these keys follow the six usual ones.
    ShadowSpec s;
    s.contour = ShadowSpec::Contour::linear;
    s.taper = 3;
    s.grain = 0.2;
    const auto keys = keysOf(s.toJson());
    EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()),
              (std::vector<std::string>{"grain", "taper", "contour"}));
    // The second argument becomes the opacity, and 0.5 as the first gives offset 8 and blur 18.
    // Fields not set on the expected value must stay at their defaults.
    ShadowSpec legacy = ShadowSpec::legacyDrop(0.5, 0.3, {0, 0, 0});
    ShadowSpec expected;
    expected.offsetY = 8;
    expected.blur = 18;
    expected.opacity = 0.3;
    EXPECT_EQ(legacy, expected);
    // A short colour is filled up: missing green and blue become 0, and alpha becomes 1.
    ShadowSpec one;
    one.color = {1};
    EXPECT_EQ(one.colorNS(), Color::rgba(1, 0, 0, 1));
    // Unlike a shadow, which reads from an empty object, a global light with just these two keys
    // is refused.
    EXPECT_THROW(GlobalLight::fromJson(json{{"enabled", true}, {"angleDeg", 90}}), DecodeError);
}

// The colour list read over the default black replaces it whole, whatever its length, and a
// malformed element names its place; the DOM's reader and the tree's agree.
TEST(ShadowSpec, ColourListReplacesTheDefaultWhole) {
    struct Case {
        const char *text;
        std::optional<std::vector<double>> color; // none: refused
    } cases[] = {
        {R"({"color":[]})", std::vector<double>{}},
        {R"({"color":[0.5]})", std::vector<double>{0.5}},
        {R"({"color":[0.1,0.2,0.3]})", std::vector<double>{0.1, 0.2, 0.3}},
        {R"({"color":[1,2,3,4,5]})", std::vector<double>{1, 2, 3, 4, 5}},
        {R"({"color":null})", std::vector<double>{0, 0, 0}},
        {R"({"color":[0.5],"color":[7,8]})", std::vector<double>{7, 8}},
        {R"({"color":[0.5,"x"]})", std::nullopt},
    };
    for (const auto &c : cases) {
        // A lambda, so that parsing and reading run inside EXPECT_THROW for the refused case.
        const auto viaTree = [&] { return ShadowSpec::fromJson(json::parse(c.text)); };
        std::optional<ShadowSpec> viaDom;
        std::string domError;
        ASSERT_TRUE(jsonread::readText(c.text, [&](const jsonread::Dom &o) {
            // The error is caught inside the callback, so readText still returns true for
            // well-formed text and the refusal is judged afterwards by its message.
            try {
                viaDom = ShadowSpec::fromJson(o);
            } catch (const DecodeError &e) {
                domError = e.what();
            }
        }));
        // Refused cases end here, before viaDom, which stays empty for them, would be
        // dereferenced.
        if (!c.color) {
            EXPECT_THROW(viaTree(), DecodeError) << c.text;
            EXPECT_NE(domError.find("color[1]"), std::string::npos) << c.text << ": " << domError;
            continue;
        }
        EXPECT_EQ(viaTree().color, *c.color) << c.text;
        ASSERT_TRUE(viaDom) << c.text << ": " << domError;
        EXPECT_EQ(viaDom->color, *c.color) << c.text;
    }
}

TEST(SmartInvertAndHalftone, Coding) {
    EXPECT_EQ(keysOf(SmartInvert{}.toJson()), (std::vector<std::string>{"mode", "invertStyle"}));
    EXPECT_EQ(SmartInvert::fromJson(json(SmartInvert{}.toJson())), SmartInvert{});
    // An absent invertStyle reads as 1, and 1 is also the value the writer leaves out. A fresh
    // SmartInvert holds another value, so it writes the key; changing one of these defaults alone
    // would break the round trip.
    const SmartInvert empty = SmartInvert::fromJson(json::object());
    EXPECT_EQ(empty.invertStyle, 1);
    EXPECT_EQ(keysOf(empty.toJson()), std::vector<std::string>{"mode"});
    SmartInvert scoped;
    scoped.scope = 2;
    scoped.invertStyle = 1;
    EXPECT_EQ(keysOf(scoped.toJson()), (std::vector<std::string>{"mode", "scope"}));
    // Three components are a wrong count, so the colour falls back to system red instead of
    // throwing.
    EXPECT_EQ(SmartInvert::fromJson(json{{"fixedColor", {1, 0, 0}}}).fixedColor,
              Color::systemRed());

    HalftoneSpec h;
    h.fade = 2;
    json j = h.toJson();
    EXPECT_TRUE(j["fade"].is_number_integer());
    EXPECT_FALSE(j.contains("fg"));
    EXPECT_EQ(HalftoneSpec::fromJson(j), h);
    j.erase("fadeInvert");
    EXPECT_THROW(HalftoneSpec::fromJson(j), DecodeError);
}

TEST(GradientMeshAndColorAdjustment, Coding) {
    GradientSpec g{{GradientStop{{1, 0, 0, 1}, 0}, GradientStop{{0, 0, 1, 1}, 1}}};
    EXPECT_EQ(GradientSpec::fromJson(json(g.toJson())), g);
    EXPECT_THROW(GradientStop::fromJson(json{{"rgba", {1, 0, 0, 1}}}), DecodeError);

    // The points key must be present, though its list may be empty; the other settings have
    // defaults.
    const MeshSpec m = MeshSpec::fromJson(json{{"points", json::array()}});
    EXPECT_EQ(m, MeshSpec{});
    EXPECT_EQ(m.sharpness, 5.5);
    EXPECT_EQ(m.swirlX, 0.5);
    // Eight keys from a default mesh: this type writes its settings even at their defaults.
    EXPECT_EQ(keysOf(m.toJson()).size(), 8u);
    EXPECT_THROW(MeshSpec::fromJson(json::object()), DecodeError);
    // Caught by hand to look at the key: the point lacks b, and the error must name both its index
    // and the member.
    try {
        MeshSpec::fromJson(json{{"points", {{{"x", 0}, {"y", 0}, {"r", 0}, {"g", 0}}}}});
        FAIL();
    } catch (const DecodeError &e) {
        EXPECT_EQ(e.key(), "points[0].b");
    }

    ColorAdjustment neutral;
    EXPECT_TRUE(neutral.isNeutral());
    ColorAdjustment curved;
    // Both points lie on the straight line from 0,0 to 1,1, yet a curve that is present counts as
    // an adjustment. The third number, 7, must survive the round trip.
    curved.curve = {{0, 0}, {1, 1, 7}};
    EXPECT_FALSE(curved.isNeutral());
    EXPECT_EQ(ColorAdjustment::fromJson(json(curved.toJson())), curved);
}

// An absent key reads as its neutral value (an older document keeps its adjustment); a value of
// the wrong type still fails the whole value, naming the key.
TEST(GradientMeshAndColorAdjustment, ColorAdjustmentMissingAndWrongKeys) {
    // Each field is moved off its neutral value, so a key that is dropped or read into the wrong
    // field changes the result.
    ColorAdjustment graded;
    graded.brightness = 0.2;
    graded.contrast = 1.3;
    graded.saturation = 0.5;
    graded.temperature = -0.4;
    graded.curve = {{0, 0.1}, {1, 0.9}};
    struct Case {
        const char *key;
        json value; // null: the key is removed
        bool throws;
    };
    // The last two curve cases differ in depth: an object in place of the list, then a list whose
    // one point holds a string. The boolean for contrast shows that true is not taken as a number.
    const Case cases[] = {
        {"brightness", nullptr, false}, {"contrast", nullptr, false},
        {"saturation", nullptr, false}, {"temperature", nullptr, false},
        {"curve", nullptr, false},      {"temperature", "warm", true},
        {"contrast", true, true},       {"curve", {{"x", 1}}, true},
        {"curve", {{0, "a"}}, true},
    };
    for (const Case &c : cases) {
        json j = json(graded.toJson());
        if (c.value.is_null())
            j.erase(c.key);
        else
            j[c.key] = c.value;
        if (c.throws) {
            try {
                ColorAdjustment::fromJson(j);
                ADD_FAILURE() << c.key << " of the wrong type was accepted";
            } catch (const DecodeError &e) {
                // A search rather than an exact match, because the key may carry a path down to
                // the bad element.
                EXPECT_NE(e.key().find(c.key), std::string::npos) << e.key();
            }
            continue;
        }
        // Starts from the graded value and neutralises one field, so the comparison also shows
        // that the other four were kept.
        ColorAdjustment expected = graded;
        const ColorAdjustment neutral;
        if (std::string(c.key) == "brightness")
            expected.brightness = neutral.brightness;
        else if (std::string(c.key) == "contrast")
            expected.contrast = neutral.contrast;
        else if (std::string(c.key) == "saturation")
            expected.saturation = neutral.saturation;
        else if (std::string(c.key) == "temperature")
            expected.temperature = neutral.temperature;
        else
            expected.curve.clear();
        EXPECT_EQ(ColorAdjustment::fromJson(j), expected) << "without " << c.key;
        const std::string text = j.dump();
        // The lambda is generic because readTextWith decides the type of the object it passes in.
        EXPECT_EQ(jsonread::readTextWith<ColorAdjustment>(
                      text, [](const auto &dom) { return ColorAdjustment::fromJson(dom); }),
                  expected)
            << "text reader without " << c.key;
    }
    EXPECT_EQ(ColorAdjustment::fromJson(json::object()), ColorAdjustment{});
}
