/*
 * Checks how a ColorMap turns terminal colours into QColors: palette indices, direct colours and
 * the two kinds of default. Palette colours are fetched from a source callback when a slot is
 * first needed and then kept, so a changed palette shows only after the slot is cleared. The tests
 * make this visible by counting calls to the source or by editing the palette behind it.
 */
#include "terminal/view/ColorMap.h"

#include "terminal/view/ViewColor.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// A palette where entry i is (i, i, i) × 257, so the slot read shows in the colour.
std::vector<Color> numberedPalette() {
    std::vector<Color> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(Color::fromBytes(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)));
    return palette;
}

// Palette entries are grey, so any one channel gives the slot.
int slotOf(const QColor &color) {
    return color.red();
}

} // namespace

TEST(ColorMap, PaletteSlotsFollowBoldAndBrightColours) {
    struct Case {
        int index;
        bool bold, bright;
        int slot;
    };
    // With bright colours on, bold lifts 1 to 9 and 6 to 14 but leaves 7 alone. With them off,
    // high indices drop by 8, whether bold or not: 9 to 1, 15 to 7, and even 200 to 192.
    const Case cases[] = {
        {1, true, true, 9},     {6, true, true, 14},      {7, true, true, 7},   {1, false, true, 1},
        {9, true, true, 9},     {9, false, false, 1},     {15, true, false, 7}, {3, true, false, 3},
        {200, true, true, 200}, {200, false, false, 192},
    };
    ColorMap map;
    int reads = 0;
    map.setPaletteSource([&] {
        ++reads;
        return numberedPalette();
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(slotOf(map.map(Attribute::Color::ansi256(std::uint8_t(c.index)), true, c.bold,
                                 c.bright)),
                  c.slot);
    }
    const int readsBefore = reads;
    // Bold 1 resolves to slot 9, which the first case already filled, so the source must not be
    // called.
    map.map(Attribute::Color::ansi256(1), true, true, true);
    EXPECT_EQ(reads, readsBefore) << "a filled slot is not converted again";
}

TEST(ColorMap, ClearingOneSlotLeavesTheOthers) {
    ColorMap map;
    std::vector<Color> palette = numberedPalette();
    // Captured by reference, so the edits below reach the map the next time it fills a slot.
    map.setPaletteSource([&] { return palette; });
    for (int i = 0; i < 8; ++i)
        map.map(Attribute::Color::ansi256(std::uint8_t(i)), true, false, true);
    // Both entries change but only slot 5 is cleared, so 5 shows the new colour while 4 keeps (4,
    // 4, 4).
    palette[5] = Color::fromBytes(250, 0, 0);
    palette[4] = Color::fromBytes(0, 250, 0);
    map.clearPalette(5);
    EXPECT_FALSE(map.slotFilled(5));
    EXPECT_TRUE(map.slotFilled(4));
    EXPECT_EQ(map.map(Attribute::Color::ansi256(5), true, false, true), QColor(250, 0, 0));
    EXPECT_EQ(map.map(Attribute::Color::ansi256(4), true, false, true), QColor(4, 4, 4));
    map.clearPalette();
    for (int i = 0; i < 256; ++i)
        EXPECT_FALSE(map.slotFilled(i));
}

TEST(ColorMap, OverrideDirectAndDefaultColours) {
    ColorMap map;
    map.setPaletteSource(numberedPalette);
    // The override wins over the source: index 2 gives (1, 2, 3) instead of (2, 2, 2).
    map.setPaletteOverride(std::vector<Color>(16, Color::fromBytes(1, 2, 3)));
    EXPECT_EQ(map.map(Attribute::Color::ansi256(2), true, false, true), QColor(1, 2, 3));
    EXPECT_EQ(map.map(Attribute::Color::trueColor(10, 20, 30), false, false, true),
              QColor(10, 20, 30));

    map.setNativeForeground(QColor(200, 100, 50));
    map.setNativeBackground(Qt::black);
    EXPECT_EQ(map.map(Attribute::Color::defaultColor(), true, false, true), QColor(200, 100, 50));
    EXPECT_EQ(map.map(Attribute::Color::defaultColor(), false, false, true), QColor(Qt::black));
    // The second argument picks foreground or background, and the inverted default subtracts each
    // channel of that native colour from 255: black becomes white, and (200, 100, 50) becomes (55,
    // 155, 205).
    EXPECT_EQ(map.map(Attribute::Color::defaultInvertedColor(), false, false, true),
              QColor(Qt::white));
    EXPECT_EQ(map.map(Attribute::Color::defaultInvertedColor(), true, false, true),
              QColor(55, 155, 205));
    // A fresh map draws the terminal's default colours.
    ColorMap fresh;
    EXPECT_EQ(ViewColor::toTerminal(fresh.nativeForeground()), Color::defaultForeground());
}
