/*
 * Pins the three packed words of an attribute and the forms made from them: fields read back,
 * reduced copies, SGR text, JSON and hashes. Colours in a0 and a1 are 0 to 255 for the palette,
 * 0x100 for the default, 0x101 for the inverted default, and bit 24 above the RGB bytes for a true
 * colour. The tests share no state; tables of cases feed the checks that need many inputs.
 */
#include "terminal/buffer/Attribute.h"
#include "terminal/support/DecodeError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unordered_set>

using namespace pictavo::term;
using AttrColor = Attribute::Color;

// Each case is checked both ways: the constructor must give these exact words, and the accessors
// must give the fields back. The seven low style flags sit in a0 from bit 25; the eighth goes to
// bit 25 of a1, below the underline style at bit 26. Style 0xFF thus gives 0x7F << 25 in a0 and 1
// << 25 in a1.
TEST(Attribute, PacksAndUnpacksEveryField) {
    struct Case {
        const char *name;
        AttrColor fg, bg;
        std::uint8_t style;
        UnderlineStyle underline;
        // Packed into a2 one higher than in the other words, so that 0 can mean no colour: palette
        // 0 becomes 1, palette 255 becomes 256 and the default 257. A true colour is not shifted,
        // as bit 24 already keeps it from being 0.
        std::optional<AttrColor> underlineColor;
        std::uint32_t a0, a1, a2;
    } cases[] = {
        {"plain default", AttrColor::defaultColor(), AttrColor::defaultColor(), 0, UnderlineStyle::none,
         std::nullopt, 0x100, 0x100, 0},
        {"empty", AttrColor::defaultColor(), AttrColor::defaultInvertedColor(), 0, UnderlineStyle::none,
         std::nullopt, 0x100, 0x101, 0},
        {"all eight flags", AttrColor::ansi256(1), AttrColor::ansi256(255), 0xFF, UnderlineStyle::dashed,
         AttrColor::ansi256(0), 0x01 | (0x7Fu << 25), 0xFF | (1u << 25) | (5u << 26), 1},
        {"crossed out only", AttrColor::ansi256(0), AttrColor::ansi256(0), 0x80, UnderlineStyle::single,
         AttrColor::ansi256(255), 0, (1u << 25) | (1u << 26), 256},
        {"true colours", AttrColor::trueColor(1, 2, 3), AttrColor::trueColor(0xFF, 0, 0x80), 0x41,
         UnderlineStyle::curly, AttrColor::trueColor(9, 8, 7), 0x1010203 | (0x41u << 25),
         0x1FF0080 | (3u << 26), 0x1090807},
        {"default underline colour", AttrColor::defaultInvertedColor(), AttrColor::defaultColor(), 0,
         UnderlineStyle::double_, AttrColor::defaultColor(), 0x101, 0x100 | (2u << 26), 257},
        {"inverted underline colour", AttrColor::defaultColor(), AttrColor::defaultColor(), 0,
         UnderlineStyle::dotted, AttrColor::defaultInvertedColor(), 0x100, 0x100 | (4u << 26), 258},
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
    // The empty attribute differs from the plain default only in its background, 0x101 against
    // 0x100.
    EXPECT_EQ(Attribute::empty, Attribute(0x100, 0x101, 0));
    EXPECT_NE(Attribute::empty, Attribute::plainDefault);
    EXPECT_EQ(Attribute(), Attribute::plainDefault);
}

// Unknown values must read as something harmless instead of failing. 0x200 and 0xFFFFFF lie above
// 0x101 with bit 24 clear, so both read as the default colour; underline style 7 reads as none and
// 0x500 as no underline colour.
TEST(Attribute, ReadsUnknownFieldValuesLeniently) {
    const Attribute odd(0x200 | (1u << 25), 0xFFFFFF | (7u << 26), 0x500);
    EXPECT_EQ(odd.fg(), AttrColor::defaultColor());
    EXPECT_EQ(odd.bg(), AttrColor::defaultColor());
    EXPECT_EQ(odd.underlineStyle(), UnderlineStyle::none);
    EXPECT_FALSE(odd.underlineColor().has_value());
    EXPECT_TRUE(odd.style().contains(CharacterStyle::bold));
    EXPECT_EQ(odd.normalized(),
              Attribute(AttrColor::defaultColor(), AttrColor::defaultColor(), CharacterStyle::bold));
    EXPECT_FALSE(underlineStyleFromRaw(6).has_value());
    EXPECT_EQ(CharacterStyle::fromPackedAttribute(0x3 << 18).rawValue, 3);
}

TEST(Attribute, JustColorAndEraseAttributeDropStyle) {
    const Attribute a(AttrColor::ansi256(3), AttrColor::trueColor(4, 5, 6),
                      CharacterStyle::bold | CharacterStyle::crossedOut, UnderlineStyle::curly,
                      AttrColor::ansi256(9));
    const Attribute j = a.justColor();
    EXPECT_EQ(j.fg(), a.fg());
    EXPECT_EQ(j.bg(), a.bg());
    EXPECT_EQ(j.underlineColor(), a.underlineColor());
    EXPECT_TRUE(j.style().isEmpty());
    EXPECT_EQ(j.underlineStyle(), UnderlineStyle::none);
    // Erasing keeps the background alone, while justColor() above keeps the foreground and the
    // underline colour as well.
    EXPECT_EQ(a.eraseAttribute(), Attribute(AttrColor::defaultColor(), AttrColor::trueColor(4, 5, 6)));
}

// Each string starts with a reset, and default colours add nothing to it. Palette colours 0 to 7
// count from 30, or from 40 as a background; 8 to 15 count from 90 or 100, so 15 as a background
// is 107; from 16 on the 38;5 or 48;5 form is used. Italic, dim, crossed out and the underline's
// shape and colour leave no trace in the text.
TEST(Attribute, ToSgr) {
    struct Case {
        Attribute attribute;
        const char *sgr;
    } cases[] = {
        {Attribute::plainDefault, "0m"},
        {Attribute::empty, "0m"},
        {Attribute(AttrColor::ansi256(1), AttrColor::defaultColor(), CharacterStyle::bold), "0;1;31m"},
        {Attribute(AttrColor::ansi256(208), AttrColor::trueColor(10, 20, 30)), "0;38;5;208;48;2;10;20;30m"},
        {Attribute(AttrColor::defaultColor(), AttrColor::defaultColor(), CharacterStyle::italic), "0m"},
        {Attribute(AttrColor::defaultColor(), AttrColor::defaultColor(),
                   CharacterStyle::inverse | CharacterStyle::invisible | CharacterStyle::bold),
         "0;1;7;8m"},
        {Attribute(AttrColor::defaultColor(), AttrColor::defaultColor(),
                   CharacterStyle::underline | CharacterStyle::blink | CharacterStyle::dim |
                       CharacterStyle::crossedOut,
                   UnderlineStyle::curly, AttrColor::ansi256(5)),
         "0;4;5m"},
        {Attribute(AttrColor::ansi256(7), AttrColor::ansi256(15)), "0;37;107m"},
        {Attribute(AttrColor::ansi256(8), AttrColor::ansi256(16)), "0;90;48;5;16m"},
        {Attribute(AttrColor::trueColor(0, 0, 0), AttrColor::ansi256(0)), "0;38;2;0;0;0;40m"},
        {Attribute(AttrColor::defaultInvertedColor(), AttrColor::ansi256(9)), "0;101m"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.attribute.toSgr(), c.sgr);
}

TEST(AttributeColor, CodesAsOneKeyDictionaries) {
    const AttrColor colors[] = {AttrColor::ansi256(0), AttrColor::ansi256(255), AttrColor::trueColor(1, 2, 3),
                            AttrColor::defaultColor(), AttrColor::defaultInvertedColor()};
    for (const auto &c : colors)
        EXPECT_EQ(AttrColor::fromJson(c.toJson()), c) << c.toJson().dump();
    EXPECT_EQ(AttrColor::trueColor(1, 2, 3).toJson(),
              nlohmann::json::parse(R"({"trueColor":{"red":1,"green":2,"blue":3}})"));
    EXPECT_EQ(AttrColor::defaultColor().toJson(), nlohmann::json::parse(R"({"defaultColor":{}})"));
    EXPECT_EQ(AttrColor::fromJson(
                  nlohmann::json::parse(R"({"trueColor":{"red":1,"green":2,"blue":3},"x":1})")),
              AttrColor::trueColor(1, 2, 3));
}

TEST(AttributeColor, RejectsMalformedDictionaries) {
    // Only known keys count: two of them or none give the same message, and an unknown key alone
    // counts as none.
    const char *keyCount[] = {R"({"ansi256":{"code":1},"defaultColor":{}})", R"({"other":{}})",
                              "{}"};
    for (const char *text : keyCount) {
        try {
            AttrColor::fromJson(nlohmann::json::parse(text));
            ADD_FAILURE() << text;
        } catch (const DecodeError &e) {
            EXPECT_STREQ(e.what(), "Invalid number of keys found, expected one.");
        }
    }
    // Here the number of keys is not the trouble: a component is missing, out of 0 to 255 or not a
    // number, and the last text is no dictionary at all.
    const char *payload[] = {R"({"ansi256":{}})",
                             R"({"ansi256":{"code":256}})",
                             R"({"trueColor":{"red":1,"green":2}})",
                             R"({"trueColor":{"red":-1,"green":2,"blue":3}})",
                             R"({"ansi256":{"code":"1"}})",
                             R"([1])"};
    for (const char *text : payload)
        EXPECT_THROW(AttrColor::fromJson(nlohmann::json::parse(text)), DecodeError) << text;
}

TEST(Attribute, HashesAgreeWithEquality) {
    std::unordered_set<Attribute> set;
    set.insert(Attribute::plainDefault);
    set.insert(Attribute::empty);
    set.insert(Attribute(0x100, 0x100, 0));
    // The third insert spells out the words of the plain default, so it must hash and compare as
    // equal and add no entry.
    EXPECT_EQ(set.size(), 2u);
    std::unordered_set<AttrColor> colors{AttrColor::ansi256(1), AttrColor::ansi256(1),
                                     AttrColor::trueColor(0, 0, 1)};
    EXPECT_EQ(colors.size(), 2u);
}
