/*
 * Checks the size of a terminal cell computed from font measures, line spacing and backing scale,
 * first with hand-made measures and then with those of a QFont.
 */
#include "terminal/view/CellMetrics.h"

#include <QFont>
#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(CellMetrics, HeightRoundsToPointsThenToDevicePixels) {
    struct Case {
        double lineHeight, spacing, scale, advance;
        double width, height;
    };
    // The first row shows the order of rounding: 14.3 at scale 2 gives 15 points, where rounding
    // in device pixels alone would give 29 / 2 = 14.5. The 9000 row shows the height capped at
    // 8192.
    const Case cases[] = {
        {14.3, 1.0, 2.0, 7.5, 7.5, 15.0},
        {14.3, 1.2, 1.0, 7.5, 7.5, 18.0}, // 17.16 rounds up to 18
        {14.0, 1.0, 3.0, 8.0, 8.0, 14.0}, // whole points stay
        {9000.0, 1.0, 1.0, 8.0, 8.0, 8192.0},
        {0.2, 1.0, 1.0, 0.0, 1.0, 1.0},   // degenerate font: one point each way
        {10.5, 1.0, 0.0, 6.0, 6.0, 11.0}, // no backing scale reads as 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lineHeight);
        FontMeasures font{c.lineHeight, 0.0, 0.0, c.advance};
        const QSizeF size = CellMetrics::cellSize(font, c.spacing, c.scale);
        EXPECT_DOUBLE_EQ(size.width(), c.width);
        EXPECT_DOUBLE_EQ(size.height(), c.height);
    }
}

TEST(CellMetrics, MeasuresARealMonospacedFont) {
    QFont font("DejaVu Sans Mono");
    font.setPointSizeF(12);
    const FontMeasures m = FontMeasures::of(font);
    EXPECT_GT(m.advance, 3.0);
    const QSizeF size = CellMetrics::cellSize(m, 1.0, 2.0);
    EXPECT_GE(size.height(), m.ascent + m.descent);
    // A whole number here means the cell ends exactly on a device pixel at scale 2.
    EXPECT_DOUBLE_EQ(size.height() * 2, std::ceil(size.height() * 2));
}
