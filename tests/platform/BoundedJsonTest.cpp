#include "platform/BoundedJson.h"

#include <gtest/gtest.h>
#include <string>

namespace pictavo {
namespace {

using json = nlohmann::json;

std::string nested(std::size_t depth, const std::string &open, const std::string &close,
                   const std::string &inner = "") {
    std::string s;
    s.reserve(depth * (open.size() + close.size()) + inner.size());
    for (std::size_t i = 0; i < depth; ++i)
        s += open;
    s += inner;
    for (std::size_t i = 0; i < depth; ++i)
        s += close;
    return s;
}

// Brackets count outside strings only; escaped quotes do not end a string.
TEST(BoundedJson, DepthIsCountedOutsideStrings) {
    struct Case {
        const char *label;
        std::string text;
        bool deeper;
    } cases[] = {
        {"at the limit", nested(BoundedJson::maxDepth, "[", "]"), false},
        {"one past", nested(BoundedJson::maxDepth + 1, "[", "]"), true},
        {"objects", nested(300, "{\"a\":", "}", "1"), true},
        {"inside a string", "[\"" + std::string(1000, '[') + "\"]", false},
        {"after an escaped quote", "[\"\\\"" + std::string(1000, '{') + "\"]", false},
        {"unclosed", std::string(257, '['), true},
        {"siblings do not add up", "[" + std::string(2000, ' ') + "[],[],[],[]]", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BoundedJson::nestsDeeperThan(c.text), c.deeper) << c.label;
        const BoundedJson::Parsed parsed = BoundedJson::parse(c.text);
        EXPECT_EQ(parsed.tooDeep, c.deeper) << c.label;
        if (c.deeper) {
            EXPECT_TRUE(parsed.value.is_discarded()) << c.label;
        }
    }
}

// A hostile answer of 200 KB of brackets: no tree is built, so nothing later copies or prints
// it one stack frame per level. Copying the same tree unbounded overflows the stack.
TEST(BoundedJson, AHugeNestingIsRefusedWithoutATree) {
    const std::string hostile = nested(100000, "[", "]");
    EXPECT_EQ(BoundedJson::objectOrEmpty(hostile), json::object());
    const std::string object = "{\"files\":" + hostile + "}";
    EXPECT_EQ(BoundedJson::objectOrEmpty(object), json::object());
    EXPECT_EQ(BoundedJson::objectOrEmpty(R"({"a":[1,{"b":2}]})"), (json{{"a", {1, {{"b", 2}}}}}));
    EXPECT_EQ(BoundedJson::objectOrEmpty("[1]"), json::object());
    EXPECT_EQ(BoundedJson::objectOrEmpty("not json"), json::object());
}

// Text longer than its reader's bound is refused before it is scanned; each refusal says why.
TEST(BoundedJson, TextLongerThanTheBoundIsRefusedAndEachRefusalSaysWhy) {
    struct Case {
        const char *label;
        std::string text;
        std::size_t byteLimit;
        bool tooLarge, tooDeep;
        const char *refusal;
    } cases[] = {
        {"at the size bound", "[1,2]", 5, false, false, ""},
        {"one byte past", "[1,2] ", 5, true, false, "longer than the 5 bytes its reader takes"},
        {"long and deep", nested(1000, "[", "]"), 100, true, false,
         "longer than the 100 bytes its reader takes"},
        {"deep", nested(1000, "[", "]"), BoundedJson::maxBytes, false, true,
         "nested deeper than 256 levels"},
        {"no json", "{\"a\":", BoundedJson::maxBytes, false, false, "not JSON"},
    };
    for (const Case &c : cases) {
        const BoundedJson::Parsed parsed =
            BoundedJson::parse(c.text, BoundedJson::maxDepth, c.byteLimit);
        EXPECT_EQ(parsed.tooLarge, c.tooLarge) << c.label;
        EXPECT_EQ(parsed.tooDeep, c.tooDeep) << c.label;
        EXPECT_EQ(parsed.refusal(), c.refusal) << c.label;
        EXPECT_EQ(parsed.value.is_discarded(), *c.refusal != 0) << c.label;
    }
    // The default bound: a text one byte past it gives no tree.
    std::string huge = "\"";
    huge.append(BoundedJson::maxBytes - 2, 'x');
    huge += "\"";
    EXPECT_FALSE(BoundedJson::parse(huge).value.is_discarded());
    huge += " ";
    EXPECT_TRUE(BoundedJson::parse(huge).tooLarge);
}

TEST(BoundedJson, TextHoldingJsonIsReadWhenBounded) {
    const std::string deep = nested(5000, "[", "]");
    struct Case {
        const char *label;
        json given;
        json expected;
    } cases[] = {
        {"a value that is no text", json{1, 2}, json{1, 2}},
        {"text of an array", json("[1,2]"), json{1, 2}},
        {"text of an object", json(R"({"t":1})"), json{{"t", 1}}},
        {"text that is no JSON", json("hello"), json("hello")},
        {"text nested too deep stays text", json(deep), json(deep)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BoundedJson::parsedWhenText(c.given), c.expected) << c.label;
}

} // namespace
} // namespace pictavo
