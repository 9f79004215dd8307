#include "terminal/buffer/Attribute.h"
#include "terminal/support/DecodeError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unordered_set>

using namespace pictavo::term;
using Color = Attribute::Color;

TEST(Attribute, PacksAndUnpacksEveryField) {
    struct Case {
        const char *name;
        Color fg, bg;
        std::uint8_t style;
        UnderlineStyle underline;
        std::optional<Color> underlineColor;
        std::uint32_t a0, a1, a2;
    } cases[] = {
        {"plain default", Color::defaultColor(), Color::defaultColor(), 0, UnderlineStyle::none,
         std::nullopt, 0x100, 0x100, 0},
        {"empty", Color::defaultColor(), Color::defaultInvertedColor(), 0, UnderlineStyle::none,
         std::nullopt, 0x100, 0x101, 0},
        {"all eight flags", Color::ansi256(1), Color::ansi256(255), 0xFF, UnderlineStyle::dashed,
         Color::ansi256(0), 0x01 | (0x7Fu << 25), 0xFF | (1u << 25) | (5u << 26), 1},
        {"crossed out only", Color::ansi256(0), Color::ansi256(0), 0x80, UnderlineStyle::single,
         Color::ansi256(255), 0, (1u << 25) | (1u << 26), 256},
        {"true colours", Color::trueColor(1, 2, 3), Color::trueColor(0xFF, 0, 0x80), 0x41,
         UnderlineStyle::curly, Color::trueColor(9, 8, 7), 0x1010203 | (0x41u << 25),
         0x1FF0080 | (3u << 26), 0x1090807},
        {"default underline colour", Color::defaultInvertedColor(), Color::defaultColor(), 0,
         UnderlineStyle::double_, Color::defaultColor(), 0x101, 0x100 | (2u << 26), 257},
        {"inverted underline colour", Color::defaultColor(), Color::defaultColor(), 0,
         UnderlineStyle::dotted, Color::defaultInvertedColor(), 0x100, 0x100 | (4u << 26), 258},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Attribute a(c.fg, c.bg, CharacterStyle(c.style), c.underline, c.underlineColor);
        EXPECT_EQ(a.a0, c.a0);
        EXPECT_EQ(a.a1, c.a1);
        EXPECT_EQ(a.a2, c.a2);
        EXPECT_EQ(a.fg(), c.fg);
        EXPECT_EQ(a.bg(), c.bg);
        EXPECT_EQ(a.style().rawValue, c.style);
        EXPECT_EQ(a.underlineStyle(), c.underline);
        EXPECT_EQ(a.underlineColor(), c.underlineColor);
    }
    EXPECT_EQ(Attribute::empty, Attribute(0x100, 0x101, 0));
    EXPECT_NE(Attribute::empty, Attribute::plainDefault);
    EXPECT_EQ(Attribute(), Attribute::plainDefault);
}

TEST(Attribute, ReadsUnknownFieldValuesLeniently) {
    const Attribute odd(0x200 | (1u << 25), 0xFFFFFF | (7u << 26), 0x500);
    EXPECT_EQ(odd.fg(), Color::defaultColor());
    EXPECT_EQ(odd.bg(), Color::defaultColor());
    EXPECT_EQ(odd.underlineStyle(), UnderlineStyle::none);
    EXPECT_FALSE(odd.underlineColor().has_value());
    EXPECT_TRUE(odd.style().contains(CharacterStyle::bold));
    EXPECT_EQ(odd.normalized(),
              Attribute(Color::defaultColor(), Color::defaultColor(), CharacterStyle::bold));
    EXPECT_FALSE(underlineStyleFromRaw(6).has_value());
    EXPECT_EQ(CharacterStyle::fromPackedAttribute(0x3 << 18).rawValue, 3);
}

TEST(Attribute, JustColorAndEraseAttributeDropStyle) {
    const Attribute a(Color::ansi256(3), Color::trueColor(4, 5, 6),
                      CharacterStyle::bold | CharacterStyle::crossedOut, UnderlineStyle::curly,
                      Color::ansi256(9));
    const Attribute j = a.justColor();
    EXPECT_EQ(j.fg(), a.fg());
    EXPECT_EQ(j.bg(), a.bg());
    EXPECT_EQ(j.underlineColor(), a.underlineColor());
    EXPECT_TRUE(j.style().isEmpty());
    EXPECT_EQ(j.underlineStyle(), UnderlineStyle::none);
    EXPECT_EQ(a.eraseAttribute(), Attribute(Color::defaultColor(), Color::trueColor(4, 5, 6)));
}

TEST(Attribute, ToSgr) {
    struct Case {
        Attribute attribute;
        const char *sgr;
    } cases[] = {
        {Attribute::plainDefault, "0m"},
        {Attribute::empty, "0m"},
        {Attribute(Color::ansi256(1), Color::defaultColor(), CharacterStyle::bold), "0;1;31m"},
        {Attribute(Color::ansi256(208), Color::trueColor(10, 20, 30)), "0;38;5;208;48;2;10;20;30m"},
        {Attribute(Color::defaultColor(), Color::defaultColor(), CharacterStyle::italic), "0m"},
        {Attribute(Color::defaultColor(), Color::defaultColor(),
                   CharacterStyle::inverse | CharacterStyle::invisible | CharacterStyle::bold),
         "0;1;7;8m"},
        {Attribute(Color::defaultColor(), Color::defaultColor(),
                   CharacterStyle::underline | CharacterStyle::blink | CharacterStyle::dim |
                       CharacterStyle::crossedOut,
                   UnderlineStyle::curly, Color::ansi256(5)),
         "0;4;5m"},
        {Attribute(Color::ansi256(7), Color::ansi256(15)), "0;37;107m"},
        {Attribute(Color::ansi256(8), Color::ansi256(16)), "0;90;48;5;16m"},
        {Attribute(Color::trueColor(0, 0, 0), Color::ansi256(0)), "0;38;2;0;0;0;40m"},
        {Attribute(Color::defaultInvertedColor(), Color::ansi256(9)), "0;101m"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.attribute.toSgr(), c.sgr);
}

TEST(AttributeColor, CodesAsOneKeyDictionaries) {
    const Color colors[] = {Color::ansi256(0), Color::ansi256(255), Color::trueColor(1, 2, 3),
                            Color::defaultColor(), Color::defaultInvertedColor()};
    for (const auto &c : colors)
        EXPECT_EQ(Color::fromJson(c.toJson()), c) << c.toJson().dump();
    EXPECT_EQ(Color::trueColor(1, 2, 3).toJson(),
              nlohmann::json::parse(R"({"trueColor":{"red":1,"green":2,"blue":3}})"));
    EXPECT_EQ(Color::defaultColor().toJson(), nlohmann::json::parse(R"({"defaultColor":{}})"));
    EXPECT_EQ(Color::fromJson(
                  nlohmann::json::parse(R"({"trueColor":{"red":1,"green":2,"blue":3},"x":1})")),
              Color::trueColor(1, 2, 3));
}

TEST(AttributeColor, RejectsMalformedDictionaries) {
    const char *keyCount[] = {R"({"ansi256":{"code":1},"defaultColor":{}})", R"({"other":{}})",
                              "{}"};
    for (const char *text : keyCount) {
        try {
            Color::fromJson(nlohmann::json::parse(text));
            ADD_FAILURE() << text;
        } catch (const DecodeError &e) {
            EXPECT_STREQ(e.what(), "Invalid number of keys found, expected one.");
        }
    }
    const char *payload[] = {R"({"ansi256":{}})",
                             R"({"ansi256":{"code":256}})",
                             R"({"trueColor":{"red":1,"green":2}})",
                             R"({"trueColor":{"red":-1,"green":2,"blue":3}})",
                             R"({"ansi256":{"code":"1"}})",
                             R"([1])"};
    for (const char *text : payload)
        EXPECT_THROW(Color::fromJson(nlohmann::json::parse(text)), DecodeError) << text;
}

TEST(Attribute, HashesAgreeWithEquality) {
    std::unordered_set<Attribute> set;
    set.insert(Attribute::plainDefault);
    set.insert(Attribute::empty);
    set.insert(Attribute(0x100, 0x100, 0));
    EXPECT_EQ(set.size(), 2u);
    std::unordered_set<Color> colors{Color::ansi256(1), Color::ansi256(1),
                                     Color::trueColor(0, 0, 1)};
    EXPECT_EQ(colors.size(), 2u);
}
