/*
 * Checks that colours set through the style, or redefined by the program's output, reach the
 * colours resolved for drawing. Resolved palette colours stay in slots until they are flushed, so
 * a test draws a colour first and then looks at what a change does to its slot. The fixture counts
 * the redraw callbacks along the way.
 */
#include "terminal/view/ViewStyle.h"

#include "terminal/core/Terminal.h"
#include "terminal/core/TerminalState.h"
#include "terminal/host/HeadlessTerminal.h"
#include "terminal/view/ViewColor.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

using C = Attribute::Color;

class ViewStyleTest : public ::testing::Test {
protected:
    // Goes through the style's own lookup, which also fills the slot of this index.
    QColor drawn(int index) {
        return style.styles()
            .style(Attribute(C::ansi256(std::uint8_t(index)), C::defaultColor()), false)
            .foreground;
    }
    Color paletteEntry(int index) { return terminal().palette().ansiColors[std::size_t(index)]; }
    Terminal &terminal() { return headless->terminal(); }

    // Has to stay above the style: members are initialised in order, and the style takes its
    // terminal and lock from here.
    std::shared_ptr<HeadlessTerminal> headless = HeadlessTerminal::create();
    int redraws = 0;
    ViewStyle style{headless->terminal(), headless->hostLock(), [this] { ++redraws; }};
};

// Entry i is (10i, 10i, 7), so 16 entries all differ and end at 150. From i = 26 on, 260 would
// wrap in the byte.
std::vector<Color> greys(std::size_t count) {
    std::vector<Color> colors;
    for (std::size_t i = 0; i < count; ++i)
        colors.push_back(Color::fromBytes(std::uint8_t(i * 10), std::uint8_t(i * 10), 7));
    return colors;
}

} // namespace

TEST_F(ViewStyleTest, InstalledPalettesReachTheDrawing) {
    EXPECT_EQ(drawn(1), ViewColor::fromTerminal(paletteEntry(1)));
    style.installColors(greys(16));
    EXPECT_EQ(paletteEntry(1), Color::fromBytes(10, 10, 7));
    EXPECT_EQ(drawn(1), QColor(10, 10, 7));
    EXPECT_EQ(redraws, 1);

    // Fifteen colours: the terminal keeps its palette, the view still repaints.
    const std::vector<Color> before = terminal().palette().ansiColors;
    style.installColors(std::vector<Color>(15, Color::fromBytes(1, 2, 3)));
    EXPECT_EQ(terminal().palette().ansiColors, before);
    EXPECT_EQ(redraws, 2);
}

TEST_F(ViewStyleTest, ProgramColourChangesFlushOnlyWhatChanged) {
    drawn(4);
    drawn(5);
    // The program redefines colours 4 and 5; only slot 5 is reported.
    headless->feed("\x1b]4;4;rgb:ff/00/00\x1b\\\x1b]4;5;rgb:00/ff/00\x1b\\");
    // The feed alone leaves slot 4 filled with its old colour, since only a reported index is
    // flushed.
    style.colorChanged(5);
    EXPECT_TRUE(style.colors().slotFilled(4));
    EXPECT_FALSE(style.colors().slotFilled(5));
    EXPECT_EQ(drawn(5), QColor(0, 255, 0));
    // Without an index the flush covers slot 4 too, and the red fed earlier finally shows.
    style.colorChanged(std::nullopt);
    EXPECT_EQ(drawn(4), QColor(255, 0, 0));

    style.setForegroundColor(Color(65535, 0, 0));
    EXPECT_EQ(style.styles().style(Attribute::plainDefault, false).foreground, QColor(255, 0, 0));
    style.setBackgroundColor(Color(0, 0, 65535));
    EXPECT_EQ(style.styles().style(Attribute::plainDefault, false).background, QColor(0, 0, 255));
    // Two colour reports and two setters make four redraws; neither the feed nor the lookups ask
    // for one.
    EXPECT_EQ(redraws, 4);
}
