#include "control/args/KeyEntry.h"
#include "control/args/MessageError.h"
#include "control/args/ParseEase.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

const std::string easeHelp = "'. Valid: 0/\"linear\", 1/\"in\" (easeIn), 2/\"out\" (easeOut), "
                             "3/\"inOut\" (easeInOut), or cp:[x1,y1,x2,y2]";
const std::string validKeys =
    "Valid keys: cx, cy, opacity, pitchDeg, rotationDeg, scale, yawDeg + slider params: "
    "lineWidth, fontSize, cornerRadius, pointRadius, fillOpacity, strokeOpacity, "
    "shadowStrength, shadowOpacity, blurPixelScale, magnification, counterScale, outlineWidth, "
    "outlineOpacity, outlineAngle, outline2Width, outline2Opacity, waveAmplitude, gradientAngle, "
    "headStartSize, headEndSize, dashGap, widthEnd, smoothing, lineSpacingMul, starInnerRatio, "
    "textPathCurvature, fillBrightness, fillBlur, strokeBrightness, strokeBlur, "
    "outlineBrightness, outlineBlur";

// The message parseX throws, or "" when it accepts.
template <class F> std::string failure(F &&parse) {
    try {
        parse();
    } catch (const MessageError &e) {
        return e.message;
    }
    return "";
}

TEST(KeyframeArgs, EaseReadsCodesAndNamesAndRefusesTheRestByteForByte) {
    struct Case {
        const char *value; // JSON text
        std::optional<KeyframeEase> ease;
        const char *shown; // the value as the refusal shows it
    };
    const Case cases[] = {
        {"0", KeyframeEase::linear, ""},
        {"2", KeyframeEase::easeOut, ""},
        {"2.9", KeyframeEase::easeOut, ""},
        {"3", KeyframeEase::easeInOut, ""},
        {"\"Ease-In-Out\"", KeyframeEase::easeInOut, ""},
        {"\"inOut\"", KeyframeEase::easeInOut, ""},
        {"\"ease-in\"", KeyframeEase::easeIn, ""},
        {"\"IN\"", KeyframeEase::easeIn, ""},
        {"\"out\"", KeyframeEase::easeOut, ""},
        {"\"linear\"", KeyframeEase::linear, ""},
        {"\"\"", KeyframeEase::linear, ""},
        {"\"ease\"", KeyframeEase::linear, ""},
        {"4", std::nullopt, "4"},
        {"-1", std::nullopt, "-1"},
        {"true", std::nullopt, "true"},
        {"\"bounce\"", std::nullopt, "bounce"},
        {"null", std::nullopt, "<null>"},
        {"[1]", std::nullopt, "[1]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const json value = json::parse(c.value);
        if (c.ease) {
            EXPECT_EQ(parseEase(value), *c.ease);
        } else {
            EXPECT_EQ(failure([&] { parseEase(value); }),
                      std::string("unknown ease '") + c.shown + easeHelp);
        }
    }
}

TEST(KeyframeArgs, EntryListsAreCheckedWholeWithTheirLabel) {
    struct Case {
        const char *value; // JSON text of the "keys" value; "" for an absent one
        const char *label;
        std::string expected; // "" when accepted
    };
    const std::string list = " must be an array of {t, params:{\xE2\x80\xA6}} objects";
    const Case cases[] = {
        {"", "keys", "keys" + list},
        {"null", "keys", "keys" + list},
        {"\"[{\\\"t\\\": 1, \\\"key\\\": \\\"cx\\\", \\\"value\\\": 3}]\"", "keys", ""},
        {"\"[{\\\"t\\\": 1,\"", "keys", "keys" + list},
        {"{\"t\": 1}", "keys", "keys" + list},
        {"[]", "keys", "keys is empty"},
        {"[{\"t\": 1}]", "keys",
         "keys[0]: pass params:{key: value, \xE2\x80\xA6} (or key+value), optionally ease/cp"},
        {"[{\"t\": 1, \"ease\": \"out\"}]", "keys", ""},
        {"[3]", "keys", "keys[0]: expected an object (got 3)"},
        {"[{\"t\": 1, \"cx\": 1}, {\"t\": true, \"key\": \"cx\", \"value\": 1}]", "keys",
         "keys[0]: pass params:{key: value, \xE2\x80\xA6} (or key+value), optionally ease/cp"},
        {"[{\"t\": true, \"key\": \"cx\", \"value\": 1}]", "keys",
         "keys[0].t: expected a number (got true)"},
        {"[{\"key\": \"cx\", \"value\": 1}]", "keys", "keys[0].t: expected a number (got nil)"},
        {"[{\"t\": 0, \"params\": [1]}]", "keys",
         "keys[0].params must be an object {key: value, \xE2\x80\xA6}"},
        {"[{\"t\": 0, \"params\": {\"opacity\": true}}]", "keys",
         "keys[0].params.opacity: expected a number (got true)"},
        {"[{\"t\": 0, \"key\": \"cx\"}]", "keys",
         "keys[0]: missing value for key 'cx' (pass value, or use params:{\xE2\x80\xA6})"},
        {"[{\"t\": 0, \"params\": {\"rotation\": 30}}]", "objects[3].keys",
         "objects[3].keys[0]: unknown key 'rotation'. " + validKeys},
        {"[{\"t\": 0, \"cx\": 1, \"params\": {\"cx\": 1}, \"cp\": [0.4, 0, 1.2, 1]}]", "keys",
         "keys[0].cp must be [x1,y1,x2,y2] with x1/x2 within 0..1"},
        {"[{\"t\": 0, \"params\": {\"cx\": 1}, \"cp\": [0.4, 0, 0.2]}]", "keys",
         "keys[0].cp must be [x1,y1,x2,y2] with x1/x2 within 0..1"},
        {"[{\"t\": 0, \"params\": {\"cx\": 1}, \"cp\": \"[0.4, 0, 0.2, 1]\"}]", "keys",
         "keys[0].cp must be [x1,y1,x2,y2] with x1/x2 within 0..1"},
        {"[{\"t\": 0, \"params\": {\"cx\": 1}, \"ease\": 7}]", "keys",
         "keys[0].ease: unknown ease '7" + easeHelp},
        {"[{\"t\": 0, \"params\": {\"cx\": 1}, \"cp\": [0.4, -0.5, 0.2, 1.5], \"ease\": 7}]",
         "keys", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const json value = *c.value ? json::parse(c.value) : json();
        EXPECT_EQ(failure([&] { parseKeyEntries(*c.value ? &value : nullptr, c.label); }),
                  c.expected);
    }
}

TEST(KeyframeArgs, EntriesCarryTheirValuesAndEasing) {
    const json keys = json::parse(R"([
        {"t": 2, "params": {"opacity": 0.5}, "key": "opacity", "value": 1},
        {"t": 1, "ease": "out"},
        {"t": 0.5, "params": "{\"lineWidth\": 4}", "cp": [0.4, "a", 0, 0.2, 1], "ease": "x"}
    ])");
    const std::vector<KeyEntry> entries = parseKeyEntries(&keys, "keys");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].t, 2);
    EXPECT_EQ(entries[0].values, (KeyframeOps::KeyValues{{"opacity", 1.0}}));
    EXPECT_FALSE(entries[0].ease);
    EXPECT_TRUE(entries[1].values.empty());
    EXPECT_EQ(entries[1].ease, KeyframeEase::easeOut);
    EXPECT_EQ(entries[2].values, (KeyframeOps::KeyValues{{"lineWidth", 4.0}}));
    EXPECT_EQ(entries[2].easeCP, (std::vector<double>{0.4, 0, 0.2, 1}));
    EXPECT_FALSE(entries[2].ease);
}

// JSON sent as text may nest without bound inside a request that is itself shallow: a text of
// 200,000 brackets is refused as the wrong type, never built into a tree that is then copied one
// stack frame per level.
TEST(KeyframeArgs, DeeplyNestedJsonTextIsRefusedNotCopied) {
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string deepObject = std::string(200000, '{') + std::string(200000, '}');
    const std::string list = " must be an array of {t, params:{\xE2\x80\xA6}} objects";
    const json keys = deep;
    EXPECT_EQ(failure([&] { parseKeyEntries(&keys, "keys"); }), "keys" + list);
    const json params = json::array({{{"t", 0}, {"params", deepObject}}});
    EXPECT_EQ(failure([&] { parseKeyEntries(&params, "keys"); }),
              "keys[0].params must be an object {key: value, \xE2\x80\xA6}");
}

} // namespace
} // namespace pictavo
