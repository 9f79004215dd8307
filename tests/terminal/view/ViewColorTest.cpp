/*
 * Converts colours between the terminal's 16-bit components and QColor in both directions, then
 * inverts and dims QColors. Colours with no plain sRGB form, invalid or extended, go through the
 * same calls to pin down their fallbacks. The tests share no state and can run in any order.
 */
#include "terminal/view/ViewColor.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(ViewColor, SixteenBitComponentsBecomeUnitComponents) {
    const QColor c = ViewColor::fromTerminal(Color(65535, 0, 32768));
    EXPECT_DOUBLE_EQ(c.redF(), 1.0);
    EXPECT_DOUBLE_EQ(c.greenF(), 0.0);
    // 32768 / 65535 = 0.50000763: dividing by 65536 would give exactly 0.5 and turn full white
    // into slightly less than 1.0.
    EXPECT_NEAR(c.blueF(), 0.50000763, 1e-7);
    EXPECT_DOUBLE_EQ(c.alphaF(), 1.0);
    // The conversion is exact both ways, so palette colours survive a round trip.
    for (const Color &entry : Color::generateXtermPalette(Color::terminalAppColors()))
        EXPECT_EQ(ViewColor::toTerminal(ViewColor::fromTerminal(entry)), entry);
}

TEST(ViewColor, WhiteAndColoursWithoutAnSrgbForm) {
    EXPECT_EQ(ViewColor::toTerminal(Qt::white), Color(65535, 65535, 65535));
    EXPECT_EQ(ViewColor::toTerminal(QColor()), Color::defaultForeground());
    const QColor extended = QColor::fromRgbF(1.5f, -0.2f, 0.3f);
    ASSERT_EQ(extended.spec(), QColor::ExtendedRgb);
    EXPECT_EQ(ViewColor::toTerminal(extended), Color::defaultForeground());
    EXPECT_EQ(ViewColor::inverse(extended), extended);
    EXPECT_EQ(ViewColor::dimmed(Qt::white, extended), QColor(Qt::white));
}

TEST(ViewColor, InverseKeepsAlphaAndDimmingMeetsHalfway) {
    const QColor inv = ViewColor::inverse(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_NEAR(inv.redF(), 0.8, 1e-4);
    EXPECT_NEAR(inv.greenF(), 0.6, 1e-4);
    EXPECT_NEAR(inv.blueF(), 0.4, 1e-4);
    EXPECT_NEAR(inv.alphaF(), 0.5, 1e-4);

    QColor white = Qt::white;
    // Only the first argument carries this alpha, and the result must keep it while the colour
    // goes halfway from 1 to 0.
    white.setAlphaF(0.7f);
    const QColor dim = ViewColor::dimmed(white, Qt::black);
    EXPECT_NEAR(dim.redF(), 0.5, 1e-4);
    EXPECT_NEAR(dim.blueF(), 0.5, 1e-4);
    EXPECT_NEAR(dim.alphaF(), 0.7, 1e-4);
}
