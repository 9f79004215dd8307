/*
 * Checks how colours become hex text and how typed text becomes colours and numbers, mostly from
 * tables of inputs and expected results. Text that cannot be read gives a fallback that depends on
 * the reader: system red from color, black from paletteRgb and no value from hexField.
 */
#include "kit/color/stores/ColorText.h"
#include "kit/color/stores/ColorPalettes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pictavo;

// Components are cut down to a byte, not rounded: 0.5 * 255 = 127.5 gives 7F, and 0.0039 * 255 =
// 0.99 gives 00.
TEST(ColorText, HexTruncatesEachComponent) {
    struct Case {
        Rgb rgb;
        const char *hex;
    } cases[] = {
        {{0.5, 1.0, 0.0}, "#7FFF00"},
        {{127 / 255.0, 128 / 255.0, 1 / 255.0}, "#7F8001"},
        {{0.999, 0.0039, 0.004}, "#FE0001"},
        // A byte carried through a round trip a hair below its value keeps it.
        {{94 / 255.0 - 1e-12, 92 / 255.0 - 1e-12, 230 / 255.0 - 1e-12}, "#5E5CE6"},
        // Out of range and not finite: clamped, NaN as 0.
        {{1.7, -0.2, std::nan("")}, "#FF0000"},
        {{std::numeric_limits<double>::infinity(), 0, 0}, "#FF0000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColorText::hex(c.rgb), QString::fromLatin1(c.hex)) << c.hex;
    EXPECT_EQ(ColorText::hex(QColor::fromRgbF(0.5f, 1.0f, 0.0f)), QStringLiteral("#7FFF00"));
}

TEST(ColorText, ColorReadsSixDigitsOrGivesSystemRed) {
    const QColor c = ColorText::color(QStringLiteral(" #7fff00 "));
    EXPECT_NEAR(c.redF(), 127 / 255.0, 1e-6);
    EXPECT_NEAR(c.greenF(), 1.0, 1e-6);
    EXPECT_NEAR(c.blueF(), 0.0, 1e-6);
    EXPECT_EQ(ColorText::color(QStringLiteral("7FFF00")), c);
    // One leading # is dropped, not two, and "0x7fff" has six characters but fails because x is no
    // hex digit.
    for (const char *bad : {"7ffff", "#7fff000", "##7fff00", "7fff0g", "", "0x7fff"})
        EXPECT_EQ(ColorText::color(QString::fromLatin1(bad)), ColorPalettes::systemRed()) << bad;
}

TEST(ColorText, PaletteTextGivesBlackWhenItDoesNotParse) {
    const Rgb c = ColorPalettes::paletteRgb(QStringLiteral("#ff453a"));
    EXPECT_DOUBLE_EQ(c[0], 1.0);
    EXPECT_DOUBLE_EQ(c[1], 0x45 / 255.0);
    EXPECT_DOUBLE_EQ(c[2], 0x3a / 255.0);
    EXPECT_EQ(ColorPalettes::paletteRgb(QStringLiteral("#zz")), (Rgb{0, 0, 0}));
}

TEST(ColorText, HexFieldKeepsOnlyHexDigits) {
    struct Case {
        const char *text;
        bool parses;
    } cases[] = {{"ff0000", true}, {"#ff0000", true},  {"ff 00 00", true},
                 {"ff00", false},  {"ff00001", false}, {"", false}};
    for (const Case &c : cases)
        EXPECT_EQ(ColorText::hexField(QString::fromLatin1(c.text)).has_value(), c.parses) << c.text;
    EXPECT_EQ(*ColorText::hexField(QStringLiteral("#ff0000")), (Rgb{1, 0, 0}));
}

// The component field drops the point too, so "12.5 %" reads as 125, while the position field
// keeps it and gives 0.125. A number too long to hold gives 0 as a component but 1 as a position.
TEST(ColorText, TypedNumbersDropOtherCharactersAndClampNegativesToZero) {
    struct Case {
        const char *text;
        double component; // R, G or B field
        double position;  // a stop's position field
    } cases[] = {
        {"300", 1.0, 1.0},        {"128", 128 / 255.0, 1.0}, {"-20", 0.0, 0.0},
        {"−20", 0.0, 0.0}, // the typographic minus
        {"", 0.0, 0.0},           {"abc", 0.0, 0.0},         {"12.5 %", 125 / 255.0, 0.125},
        {"50%", 50 / 255.0, 0.5}, {"2-0", 20 / 255.0, 0.2},  {"99999999999999999999999", 0.0, 1.0},
    };
    for (const Case &c : cases) {
        // The typographic minus takes several bytes, so the text has to be decoded as UTF-8, not
        // Latin-1.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_DOUBLE_EQ(ColorText::componentField(text), c.component) << c.text;
        EXPECT_DOUBLE_EQ(ColorText::positionField(text), c.position) << c.text;
    }
}
