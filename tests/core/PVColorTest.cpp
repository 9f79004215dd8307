#include "core/PVColor.h"
#include "core/PVValueJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

using namespace pictavo;

namespace {

using RGBA = PVColor::RGBA;

std::optional<RGBA> parseJson(const char *json) {
    return PVColor::parse(pvValueFromJson(nlohmann::json::parse(json)));
}

} // namespace

TEST(PVColorTest, Lists) {
    struct Case {
        const char *json;
        std::optional<RGBA> color;
    } cases[] = {
        {"[1, 0, 0]", RGBA{1, 0, 0, 1}},
        {"[1, 0, 0, 0.5]", RGBA{1, 0, 0, 0.5}},
        {"[true, false, false]", RGBA{1, 0, 0, 1}},
        {"[0, 0.25, 1, 0]", RGBA{0, 0.25, 1, 0}},
        {"[1, 0]", std::nullopt},
        {"[1, 0, 0, 0, 0]", std::nullopt},
        {"[]", std::nullopt},
        {"[1.2, 0, 0]", std::nullopt},
        {"[-0.1, 0, 0]", std::nullopt},
        {"[1, \"0\", 0]", std::nullopt},
        {"[1, null, 0]", std::nullopt},
        {"[1, [0], 0]", std::nullopt},
        {"[1, {}, 0]", std::nullopt},
        {"1", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"{\"r\": 1}", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseJson(c.json), c.color) << c.json;

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {inf, -inf, nan}) {
        const auto v =
            PVValue::list({PVValue::number(bad), PVValue::number(0), PVValue::number(0)});
        EXPECT_FALSE(PVColor::parse(v).has_value()) << bad;
    }
    EXPECT_FALSE(PVColor::parse(PVValue()).has_value());
    EXPECT_FALSE(PVColor::parse(PVValue::other()).has_value());
}

TEST(PVColorTest, HexadecimalStrings) {
    const RGBA red{1, 0, 0, 1};
    struct Case {
        const char *text;
        std::optional<RGBA> color;
    } cases[] = {
        {"#F00", red},
        {"#ff0000", red},
        {"  #FF0000 \t", red},
        {"\t#f00", red},
        {"#ff000080", RGBA{1, 0, 0, 128 / 255.0}},
        {"#00000000", RGBA{0, 0, 0, 0}},
        {"#+abcde", RGBA{0x0a / 255.0, 0xbc / 255.0, 0xde / 255.0, 1}},
        {"#+abcdef1", RGBA{0x0a / 255.0, 0xbc / 255.0, 0xde / 255.0, 0xf1 / 255.0}},
        // Everything else is refused, also what a general number parser would let through.
        {"#ff00", std::nullopt},
        {"#ggg", std::nullopt},
        {"#ff0000\n", std::nullopt},
        {"\n#ff0000", std::nullopt},
        {"#", std::nullopt},
        {"#+ab", std::nullopt},    // doubled into "++aabb"
        {"#++abcd", std::nullopt}, // one "+" only
        {"#0xff00", std::nullopt},
        {"#-ff000", std::nullopt},
        {"#ff 000", std::nullopt},
        {"# ff0000", std::nullopt},
        {"#+ 12345", std::nullopt},
        {"#ff0000ff00", std::nullopt},
        {"ff0000", std::nullopt},
        {"##f00", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PVColor::parse(std::string_view(c.text)), c.color) << "'" << c.text << "'";
    // An embedded NUL is a character like any other, not an end of text.
    EXPECT_FALSE(PVColor::parse(std::string_view("#ff\0"
                                                 "000",
                                                 7))
                     .has_value());
    EXPECT_FALSE(PVColor::parse(std::string_view("#f\0f", 4)).has_value());
}

TEST(PVColorTest, Names) {
    const auto gray = PVColor::parse("gray");
    ASSERT_TRUE(gray.has_value());
    EXPECT_EQ(PVColor::parse(" Grey\t"), gray);
    EXPECT_EQ(*gray, (RGBA{0x8E / 255.0, 0x8E / 255.0, 0x93 / 255.0, 1}));
    EXPECT_EQ(PVColor::parse("RED"), (RGBA{1, 0x3B / 255.0, 0x30 / 255.0, 1}));
    EXPECT_EQ(PVColor::parse("magenta"), (RGBA{1, 0, 1, 1}));
    EXPECT_EQ(PVColor::parse("clear"), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(PVColor::parse("Black"), (RGBA{0, 0, 0, 1}));
    EXPECT_EQ(PVColor::parse("white"), (RGBA{1, 1, 1, 1}));
    for (const char *name : {"red", "green", "blue", "yellow", "orange", "purple", "pink", "teal",
                             "cyan", "brown", "indigo"})
        EXPECT_TRUE(PVColor::parse(name).has_value()) << name;
    for (const char *bad : {"silver", "", "   ", "re d", "redd", "red\n", "light gray"})
        EXPECT_FALSE(PVColor::parse(bad).has_value()) << "'" << bad << "'";
    EXPECT_EQ(parseJson("\"#0f0\""), (RGBA{0, 1, 0, 1}));
}
