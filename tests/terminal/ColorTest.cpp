/*
 * Checks palette generation, colour parsing and colour formatting against exact 16-bit components.
 * Many expected values are an 8-bit step repeated in both bytes, that is multiplied by 257, so
 * 0x08 becomes 0x0808.
 */
#include "terminal/buffer/Color.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(Color, XtermPalette) {
    const auto p = Color::generateXtermPalette(Color::terminalAppColors());
    ASSERT_EQ(p.size(), 256u);
    EXPECT_EQ(p[16], Color(0, 0, 0));
    // The cube starts at 16 and blue varies fastest, so 21 is 16 + 5, full blue. The grey ramp
    // from 232 starts at 8 and rises by 10, reaching 238 (0xEE) at 255.
    EXPECT_EQ(p[21], Color(0, 0, 0xFFFF));
    EXPECT_EQ(p[231], Color(0xFFFF, 0xFFFF, 0xFFFF));
    EXPECT_EQ(p[232], Color(0x0808, 0x0808, 0x0808));
    EXPECT_EQ(p[255], Color(0xEEEE, 0xEEEE, 0xEEEE));
    EXPECT_EQ(p[1], Color::fromBytes(194, 54, 33));
}

TEST(Color, LabPalettes) {
    const auto &base = Color::terminalAppColors();
    const auto p = Color::generateBase16LabPalette(base, Color::defaultBackground(),
                                                   Color::defaultForeground(), false);
    ASSERT_EQ(p.size(), 256u);
    // The cube runs from the background at 16 to the foreground at 231.
    EXPECT_EQ(p[16], Color(0, 0, 0));
    EXPECT_EQ(p[231],
              Color(0x8A8A, 0x8A8A, 0x8A8A)); // the foreground's 8-bit step after the round trip

    const Color white(0xFFFF, 0xFFFF, 0xFFFF), black(0, 0, 0);
    EXPECT_EQ(Color::generateBase16LabPalette(base, white, black, false)[16], black)
        << "light theme swapped";
    EXPECT_EQ(Color::generateBase16LabPalette(base, white, black, true)[16], white)
        << "harmonious keeps it";

    const std::vector<Color> seven(base.begin(), base.begin() + 7);
    const auto few = Color::generateBase16LabPalette(seven, std::nullopt, std::nullopt, false);
    EXPECT_EQ(few, Color::generateXtermPalette(seven));
    // The cube and greys follow however many base colours there are: 7 + 216 + 24 = 247, so their
    // indices shift too.
    EXPECT_EQ(few.size(), 247u);
}

TEST(Color, ParseColor) {
    // Digit width sets the scale: 8 becomes 0x80 in "rgb:f/0/8", but 0x08 beside the two-digit ff.
    // A "#" form needs a digit count divisible by three, so "#ffff" fails.
    struct Case {
        const char *spec;
        std::optional<Color> expected;
    } cases[] = {
        {"#fff", Color(0xF0F0, 0xF0F0, 0xF0F0)},
        {"#ff0000", Color(0xFFFF, 0, 0)},
        {"#fff000000", Color(0xFFFF, 0, 0)},
        {"#ffff00000000", Color(0xFFFF, 0, 0)},
        {"#ffff", std::nullopt},
        {"#", std::nullopt},
        {"#f0g", Color(0xF0F0, 0, 0)}, // an invalid digit ends its group
        {"RGB:1/2/3", std::nullopt},
        {"rgb:ffff/0000/8000", Color(0xFFFF, 0, 0x8080)},
        {"rgb:f/0/8", Color(0xF0F0, 0, 0x8080)},
        {"rgb:ff/0/8", Color(0xFFFF, 0, 0x0808)},
        {"rgb:f/ff/fff", Color(0x00F0, 0x0FFF, 0xFFFF)}, // all three read as 12-bit values
        {"rgb:", std::nullopt},
        {"", std::nullopt},
        {"blue", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Color::parseColor(std::string_view(c.spec)), c.expected) << c.spec;
}

TEST(Color, FormatAsXcolor) {
    EXPECT_EQ(Color::defaultForeground().formatAsXcolor(), "rgb:8a3d/8a3d/8a3d");
    EXPECT_EQ(Color(0xF0F0, 0, 0x1234).formatAsXcolor(), "rgb:f0f0/0000/1234");
    // What is formatted parses back to the same colour.
    const Color c(0x1234, 0xABCD, 0x00FF);
    // Parsing keeps the high byte of each component and repeats it: 0x1234 returns as 0x1212, and
    // 0x00FF as 0.
    EXPECT_EQ(Color::parseColor(c.formatAsXcolor()), Color((0x12 * 257), (0xAB * 257), 0));
}
