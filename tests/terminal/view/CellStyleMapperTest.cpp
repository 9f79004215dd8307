/*
 * Feeds character attributes to a CellStyleMapper and checks the colours, face and line
 * decorations of the resulting TextRunStyle. The mapper reads its colours through a ColorMap that
 * the fixture fills with a palette whose red channel names the slot, so an expected colour tells
 * which entry was read. Two caches lie on that path, the map's palette slots and the mapper's
 * finished styles, so a test that changes the palette must clear both to see the new colour.
 */
#include "terminal/view/CellStyleMapper.h"

#include "terminal/view/ColorMap.h"
#include "terminal/view/ViewColor.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

using C = Attribute::Color;

class CellStyleMapperTest : public ::testing::Test {
protected:
    // Entry i of the palette is (i, 0, 0). The native colours have nonzero green and blue, so they
    // can't be mistaken for a palette slot.
    CellStyleMapperTest() {
        colors.setPaletteSource([] {
            std::vector<Color> palette;
            for (int i = 0; i < 256; ++i)
                palette.push_back(Color::fromBytes(std::uint8_t(i), 0, 0));
            return palette;
        });
        colors.setNativeForeground(QColor(200, 200, 200));
        colors.setNativeBackground(QColor(10, 20, 30));
    }
    QColor slot(int i) { return QColor(i, 0, 0); }

    ColorMap colors;
    // Declared after the colour map because members are constructed in declaration order and the
    // mapper is built from it.
    CellStyleMapper mapper{colors};
};

} // namespace

TEST_F(CellStyleMapperTest, InverseVideoExchangesColoursButInvertsDefaults) {
    struct Case {
        const char *name;
        Attribute attribute;
        QColor fg, bg;
    };
    const QColor invertedFg = ViewColor::inverse(QColor(200, 200, 200));
    const QColor invertedBg = ViewColor::inverse(QColor(10, 20, 30));
    // Palette colours swap places, but a default never brings its native colour along: it becomes
    // the inverse of the native colour for the place it lands in. In "default on blue" the text
    // takes slot 4, and the background is the inverted native background, not the native
    // foreground.
    const Case cases[] = {
        {"defaults", Attribute(C::defaultColor(), C::defaultColor(), CharacterStyle::inverse),
         invertedFg, invertedBg},
        {"red on blue", Attribute(C::ansi256(1), C::ansi256(4), CharacterStyle::inverse), slot(4),
         slot(1)},
        {"default on blue", Attribute(C::defaultColor(), C::ansi256(4), CharacterStyle::inverse),
         slot(4), invertedBg},
        {"plain", Attribute(C::ansi256(1), C::ansi256(4)), slot(1), slot(4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextRunStyle style = mapper.style(c.attribute, false);
        EXPECT_EQ(style.foreground, c.fg);
        EXPECT_EQ(style.background, c.bg);
    }
}

TEST_F(CellStyleMapperTest, FaceAndBrightColours) {
    struct Case {
        bool bright;
        CharacterStyle flags;
        int code;
        RunFace face;
        int slot;
    };
    // With bright colours off, codes 9 and 12 drop by 8 to slots 1 and 4 and turn the face bold
    // instead. With them on, code 9 keeps its slot and normal face, while the bold flag lifts code
    // 1 to slot 9 but leaves 7 at 7.
    const Case cases[] = {
        {false, CharacterStyle::none, 9, RunFace::bold, 1},
        {true, CharacterStyle::none, 9, RunFace::normal, 9},
        {true, CharacterStyle::bold, 1, RunFace::bold, 9},
        {false, CharacterStyle::italic, 12, RunFace::boldItalic, 4},
        {true, CharacterStyle::bold | CharacterStyle::italic, 7, RunFace::boldItalic, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        mapper.setUseBrightColors(c.bright);
        // Empties every palette slot, so no case can pass on a colour left by the one before.
        colors.clearPalette();
        const TextRunStyle style = mapper.style(
            Attribute(C::ansi256(std::uint8_t(c.code)), C::defaultColor(), c.flags), false);
        EXPECT_EQ(style.face, c.face);
        EXPECT_EQ(style.foreground, slot(c.slot));
    }
}

TEST_F(CellStyleMapperTest, UnderlinesStrikethroughAndLinks) {
    struct Case {
        const char *name;
        CharacterStyle flags;
        UnderlineStyle underline;
        bool link;
        int mask, key;
    };
    // The underline flag decides whether there is a line at all: curly without it gives 0 and 0. A
    // link draws its own line whatever the attribute asks for; it shares key 5 with dashed, and
    // only the mask (1 against 0x201) tells them apart.
    const Case cases[] = {
        {"none reads as single", CharacterStyle::underline, UnderlineStyle::none, false, 1, 1},
        {"double", CharacterStyle::underline, UnderlineStyle::double_, false, 9, 2},
        {"curly", CharacterStyle::underline, UnderlineStyle::curly, false, 1, 3},
        {"dotted", CharacterStyle::underline, UnderlineStyle::dotted, false, 0x101, 4},
        {"dashed", CharacterStyle::underline, UnderlineStyle::dashed, false, 0x201, 5},
        {"style without flag", CharacterStyle::none, UnderlineStyle::curly, false, 0, 0},
        {"link over double", CharacterStyle::underline, UnderlineStyle::double_, true, 1, 5},
        {"link alone", CharacterStyle::none, UnderlineStyle::none, true, 1, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Text and underline get different slots, 3 and 5, to show which one colours the line: a
        // link's line follows the text, while an ordinary underline uses its own colour.
        const Attribute attribute(C::ansi256(3), C::defaultColor(), c.flags, c.underline,
                                  C::ansi256(5));
        const TextRunStyle style = mapper.style(attribute, c.link);
        EXPECT_EQ(style.underlineMask, c.mask);
        EXPECT_EQ(style.underlineStyle, c.key);
        if (c.link)
            EXPECT_EQ(style.underlineColor, slot(3));
        else if (c.key)
            EXPECT_EQ(style.underlineColor, slot(5));
        else
            EXPECT_FALSE(style.underlineColor);
    }
}

TEST_F(CellStyleMapperTest, DimTextAndItsLinesMeetTheBackground) {
    const Attribute attribute(C::trueColor(200, 100, 0), C::trueColor(0, 0, 0),
                              CharacterStyle::dim | CharacterStyle::underline |
                                  CharacterStyle::crossedOut);
    const TextRunStyle style = mapper.style(attribute, false);
    // Dim text lies halfway to its background: over black, 200 becomes 100 and 100 becomes 50. The
    // tolerance allows for QColor keeping more than 8 bits per channel.
    EXPECT_NEAR(style.foreground.redF(), 100.0 / 255, 1e-4);
    EXPECT_NEAR(style.foreground.greenF(), 50.0 / 255, 1e-4);
    // The attribute names no underline colour, so both lines take the foreground after dimming,
    // not the original one.
    EXPECT_EQ(style.underlineColor, style.foreground);
    EXPECT_EQ(style.strikethroughColor, style.foreground);
    EXPECT_EQ(style.strikethroughStyle, 1);
}

TEST_F(CellStyleMapperTest, CachedStylesFollowPaletteChangesOnlyAfterReset) {
    const Attribute red(C::ansi256(1), C::defaultColor());
    EXPECT_EQ(mapper.style(red, false).foreground, slot(1));
    colors.setPaletteOverride(std::vector<Color>(16, Color::fromBytes(0, 9, 0)));
    // The map would now give the override's colour for slot 1, yet the next lookup still returns
    // the old one, because the mapper answers from its stored style until reset().
    colors.clearPalette(1);
    EXPECT_EQ(mapper.style(red, false).foreground, slot(1));
    mapper.reset();
    EXPECT_EQ(mapper.style(red, false).foreground, QColor(0, 9, 0));
}

TEST_F(CellStyleMapperTest, GivenColoursAreUsedAsTheyAre) {
    const Attribute attribute(C::ansi256(1), C::ansi256(2),
                              CharacterStyle::inverse | CharacterStyle::dim |
                                  CharacterStyle::italic);
    // Neither palette slots 1 and 2 nor dimming affect the result: with inverse set, the second
    // colour passed comes back as the foreground and the first as the background, both at full
    // strength. The attribute still decides the face.
    const TextRunStyle style = mapper.styleWithColors(attribute, Qt::white, Qt::blue);
    EXPECT_EQ(style.foreground, QColor(Qt::blue));
    EXPECT_EQ(style.background, QColor(Qt::white));
    EXPECT_EQ(style.face, RunFace::italic);
}
