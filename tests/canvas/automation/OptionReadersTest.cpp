#include "canvas/automation/OptionReaders.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;
namespace R = OptionReaders;

// Every reader of one key over the same values: the strict readers refuse booleans as numbers,
// the ones that count flags take them as 1 and 0, and no reader takes a number beyond ±1e9.
TEST(OptionReaders, EachReaderTakesItsOwnKindsAndHugeNumbersTakeTheDefault) {
    using N = std::optional<double>;
    using I = std::optional<std::int64_t>;
    struct Case {
        const char *value;    // JSON text; empty: key absent
        double number;        // default 7.5
        std::int64_t integer; // default 7
        bool boolean;         // default true
        std::string string;   // default "d"
        N optionalNumber;
        I wholeNumber;
        N orFlag;
        I integerOrFlag;
    };
    const Case cases[] = {
        {"", 7.5, 7, true, "d", {}, {}, {}, {}},
        {"null", 7.5, 7, true, "d", {}, {}, {}, {}},
        {"2.9", 2.9, 2, true, "d", 2.9, {}, 2.9, 2},
        {"-2.9", -2.9, -2, true, "d", -2.9, {}, -2.9, -2},
        {"3.0", 3, 3, true, "d", 3, 3, 3, 3},
        {"1000000000", 1e9, 1000000000, true, "d", 1e9, 1000000000, 1e9, 1000000000},
        {"1e308", 7.5, 7, true, "d", {}, {}, {}, {}},
        {"-1e10", 7.5, 7, true, "d", {}, {}, {}, {}},
        {"false", 7.5, 7, false, "d", {}, {}, 0, 0},
        {"true", 7.5, 7, true, "d", {}, {}, 1, 1},
        {"\"3\"", 7.5, 7, true, "3", {}, {}, {}, {}},
        {"[1]", 7.5, 7, true, "d", {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        const std::string text = c.value;
        const json request =
            text.empty() ? json{{"cmd", "x"}} : json{{"cmd", "x"}, {"k", json::parse(text)}};
        SCOPED_TRACE(request.dump());
        EXPECT_EQ(R::number(request, "k", 7.5), c.number);
        EXPECT_EQ(R::integer(request, "k", 7), c.integer);
        EXPECT_EQ(R::boolean(request, "k", true), c.boolean);
        EXPECT_EQ(R::string(request, "k", "d"), c.string);
        EXPECT_EQ(R::optionalNumber(request, "k"), c.optionalNumber);
        EXPECT_EQ(R::wholeNumber(request, "k"), c.wholeNumber);
        EXPECT_EQ(R::optionalNumberOrFlag(request, "k"), c.orFlag);
        EXPECT_EQ(R::numberCountingFlags(request, "k", 7.5), c.orFlag.value_or(7.5));
        EXPECT_EQ(R::optionalIntegerOrFlag(request, "k"), c.integerOrFlag);
        EXPECT_EQ(R::optionalBoolean(request, "k"), text == "true" || text == "false"
                                                        ? std::optional<bool>(text == "true")
                                                        : std::nullopt);
    }
    // Not an object: every key is absent.
    EXPECT_EQ(R::find(json::array({1}), "k"), nullptr);
    EXPECT_EQ(R::number(json(3), "k", 7.5), 7.5);
}

// The two colour readers: component arrays only (booleans refused), or anything the colour
// parser reads.
TEST(OptionReaders, ColourReaders) {
    const json rgba = json::array({0.2, 0.4, 0.6, 0.5});
    EXPECT_EQ(R::colorArray(&rgba, true), Color::rgba(0.2, 0.4, 0.6, 0.5));
    EXPECT_EQ(R::colorArray(&rgba, false), Color::rgba(0.2, 0.4, 0.6, 1));
    const json withFlag = json::array({true, 0, 0});
    EXPECT_EQ(R::colorArray(&withFlag, false), std::nullopt);
    const json shortArray = json::array({1, 0});
    EXPECT_EQ(R::colorArray(&shortArray, false), std::nullopt);
    EXPECT_EQ(R::colorArray(nullptr, false), std::nullopt);
    const json hex = "#ff0000";
    EXPECT_EQ(R::colorArray(&hex, false), std::nullopt);
    EXPECT_EQ(R::color(hex), Color::rgba(1, 0, 0));
    EXPECT_EQ(R::color(json{{"c", json::array({0, 1, 0})}}, "c"), Color::rgba(0, 1, 0));
    EXPECT_EQ(R::color(json{{"c", "no colour"}}, "c"), std::nullopt);
}

} // namespace
} // namespace pictavo
