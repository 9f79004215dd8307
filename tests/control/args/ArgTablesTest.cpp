#include "control/args/ArgTables.h"
#include "control/args/IntList.h"
#include "control/args/JsonDescribe.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

const std::string colorText =
    "a color: [r,g,b(,a)] (0..1), \"#rrggbb\" / \"#rrggbbaa\", or a CSS basic name";

TEST(ArgTables, TypedCheckNamesEveryCodeAgainstEveryKind) {
    ASSERT_EQ(colorText.size(), 73u);
    const ArgTables::Spec spec{{"n", 'n'}, {"i", 'i'}, {"b", 'b'},
                               {"s", 's'}, {"a", 'a'}, {"c", 'c'}};
    struct Case {
        const char *key;
        const char *value;    // JSON text
        std::string expected; // empty: passes
    };
    const std::string bounded = "a number within \xC2\xB1"
                                "1e9";
    const Case cases[] = {
        {"n", "null", ""},
        {"n", "3", ""},
        {"n", "-2.5", ""},
        {"n", "true", "n: expected a number (got true)"},
        {"n", "\"10\"", "n: expected a number (got 10)"},
        {"n", "[]", "n: expected a number (got [])"},
        {"n", "{}", "n: expected a number (got {})"},
        {"n", "1e308", "n: expected " + bounded + " (got 1e+308)"},
        {"n", "-1000000001", "n: expected " + bounded + " (got -1000000001)"},
        {"i", "3", ""},
        {"i", "3.0", ""},
        {"i", "3.5", "i: expected an integer (got 3.5)"},
        {"i", "true", "i: expected an integer (got true)"},
        {"i", "\"x\"", "i: expected an integer (got x)"},
        {"i", "1e308", "i: expected " + bounded + " (got 1e+308)"},
        {"b", "false", ""},
        {"b", "1", "b: expected a boolean (got 1)"},
        {"b", "0", "b: expected a boolean (got 0)"},
        {"b", "\"true\"", "b: expected a boolean (got true)"},
        {"s", "\"\"", ""},
        {"s", "1.5", "s: expected a string (got 1.5)"},
        {"s", "[1,\"a\"]", "s: expected a string (got [1,\"a\"])"},
        {"a", "[]", ""},
        {"a", "{\"k\":1}", "a: expected an array (got {\"k\":1})"},
        {"c", "\"#FF0000\"", ""},
        {"c", "\" #f00 \"", ""},
        {"c", "\"#ff000080\"", ""},
        {"c", "\"Grey\"", ""},
        {"c", "[1,0,0]", ""},
        {"c", "[true,false,false,0.5]", ""},
        {"c", "\"silver\"", "c: expected " + colorText + " (got silver)"},
        {"c", "\"#ff00\"", "c: expected " + colorText + " (got #ff00)"},
        {"c", "[1,0]", "c: expected " + colorText + " (got [1,0])"},
        {"c", "[1.2,0,0]", "c: expected " + colorText + " (got [1.2,0,0])"},
        {"c", "1", "c: expected " + colorText + " (got 1)"},
    };
    for (const Case &c : cases) {
        const json args{{c.key, json::parse(c.value)}, {"unrelated", "whatever"}};
        const auto error = ArgTables::validateCreationTypes(args, spec, "");
        EXPECT_EQ(error.value_or(""), c.expected) << c.key << " = " << c.value;
    }
}

TEST(ArgTables, FirstBadKeyInKeyOrderWithLabel) {
    const auto &rect = ArgTables::creationTypeSpecs().at("rect");
    const json args{{"x", "10"}, {"filled", 1}};
    EXPECT_EQ(ArgTables::validateCreationTypes(args, rect, "rect.").value_or(""),
              "rect.filled: expected a boolean (got 1)");
    const auto &counter = ArgTables::creationTypeSpecs().at("counter");
    EXPECT_FALSE(ArgTables::validateCreationTypes(json{{"value", 2.0}}, counter, ""));
    EXPECT_TRUE(ArgTables::validateCreationTypes(json{{"value", true}}, counter, ""));
}

TEST(ArgTables, TablesHoldTheirKeys) {
    EXPECT_EQ(ArgTables::transportKeys(), (ArgTables::KeySet{"cmd", "sessionId", "token"}));
    EXPECT_EQ(ArgTables::addShapeKnownKeys().size(), 62u);
    EXPECT_TRUE(ArgTables::addShapeKnownKeys().count("outlineOpacity_"));
    EXPECT_FALSE(ArgTables::addShapeKnownKeys().count("outlineOpacity"));
    EXPECT_EQ(ArgTables::sceneShapeCreationKeys().size(), 63u);
    EXPECT_TRUE(ArgTables::sceneShapeCreationKeys().count("type"));
    EXPECT_EQ(ArgTables::creationShapeSpec().size(), 60u);
    // Every typed shape key is a key addShape reads.
    for (const auto &[key, code] : ArgTables::creationShapeSpec())
        EXPECT_TRUE(ArgTables::addShapeKnownKeys().count(key)) << key;
    EXPECT_EQ(ArgTables::creationShapeSpec().at("outlineGradient"), 'i');
    EXPECT_EQ(ArgTables::creationShapeSpec().at("patternColor2"), 'c');
    EXPECT_EQ(ArgTables::sceneCreationKeys().at("poly").size(), 9u);
    EXPECT_EQ(ArgTables::creationTypeSpecs().at("callout").size(), 9u);
}

TEST(IntList, ReadsEachAcceptedShapeAndRefusesTheRest) {
    using List = std::vector<std::int64_t>;
    struct Case {
        const char *value; // JSON text; empty: absent
        std::optional<List> expected;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"[3,1,2,1]", List{3, 1, 2, 1}},
        {"[]", List{}},
        {"[1.9,-1.9,true]", List{1, -1, 1}},
        {"[\"1\",2]", List{1, 2}},
        {"[\"+4\",\"-5\"]", List{4, -5}},
        {"[\"x\"]", std::nullopt},
        {"[\" 1\"]", std::nullopt},
        {"[[1]]", std::nullopt},
        {"[null]", std::nullopt},
        {"[1e308]", std::nullopt},
        {"\"[ 4 ]\"", List{4}},
        {"\"4\"", List{4}},
        {"\"[1, 2,3]\"", List{1, 2, 3}},
        {"\"1,,2\"", List{1, 2}},
        {"\"1,\\t2\"", List{1, 2}},
        {"\"1;2\"", std::nullopt},
        {"\"a,b\"", std::nullopt},
        {"\"\"", std::nullopt},
        {"\"[]\"", std::nullopt},
        {"\"99999999999999999999\"", std::nullopt},
        {"4", std::nullopt},
        {"true", std::nullopt},
        {"{\"a\":1}", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::string text = c.value;
        const json value = text.empty() ? json() : json::parse(text);
        EXPECT_EQ(intList(text.empty() ? nullptr : &value), c.expected) << text;
    }
}

TEST(JsonDescribe, PrintsEachKindOnce) {
    struct Case {
        const char *value;
        const char *printed;
    };
    const Case cases[] = {{"3.0", "3"},
                          {"1.5", "1.5"},
                          {"0.1", "0.1"},
                          {"-7", "-7"},
                          {"1e308", "1e+308"},
                          {"\"a b\"", "a b"},
                          {"true", "true"},
                          {"null", "<null>"},
                          {"[1,\"x\"]", "[1,\"x\"]"},
                          {"{\"k\":2}", "{\"k\":2}"}};
    for (const Case &c : cases)
        EXPECT_EQ(describe(json::parse(c.value)), c.printed) << c.value;
    EXPECT_EQ(describe(nullptr), "nil");
}

} // namespace
} // namespace pictavo
