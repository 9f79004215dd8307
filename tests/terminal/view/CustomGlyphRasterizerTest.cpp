#include "terminal/view/gpu/CustomGlyphRasterizer.h"
#include "terminal/view/draw/BlockElementMapping.h"
#include "terminal/view/draw/RunDecorations.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

const DecorationFont font{2, 1, 6};

// What the QPainter path paints for `codePoint` in white at `column` of a row `row` rows down:
// the cell's pixels, cropped from the whole row.
QImage painterCell(char32_t codePoint, QSizeF cell, double scale, bool antiAlias, int column,
                   int row) {
    const int cw = int(cell.width() * scale), ch = int(cell.height() * scale);
    QImage image(cw * (column + 2), ch * (row + 2), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    {
        QPainter painter(&image);
        const std::vector<CustomGlyphItem> items{{column, 1, codePoint, QColor(Qt::white)}};
        const QPointF origin(0, cell.height() * row);
        RunDecorations::drawBoxDrawings(painter, items, origin, cell, scale, font);
        RunDecorations::drawBlockElements(painter, items, origin, cell, scale, antiAlias);
    }
    return image.copy(cw * column, ch * row, cw, ch);
}

// The atlas bitmap of a cell must be exactly what the QPainter path paints into that cell
// anywhere in the grid, so that the GPU frame equals the CPU frame.
TEST(CustomGlyphRasterizer, BitmapEqualsTheCellThePainterPathPaints) {
    const char32_t codePoints[] = {0x2500, 0x2503, 0x253C, 0x2551, 0x256C, 0x256D, 0x2571,
                                   0x2573, 0x2504, 0xE0B0, 0xE0B4, 0xE0B6, 0x2580, 0x2584,
                                   0x2590, 0x2592, 0x2596, 0x259E, 0x2588};
    const QSizeF cell(9, 19);
    for (const double scale : {1.0, 2.0})
        for (const bool antiAlias : {false, true})
            for (const char32_t cp : codePoints) {
                const int cw = int(cell.width() * scale), ch = int(cell.height() * scale);
                const auto bitmap = CustomGlyphRasterizer::rasterize(
                    cp, cw, ch, scale, RunDecorations::boxBaseThickness(scale, font), antiAlias);
                ASSERT_TRUE(bitmap) << std::hex << std::uint32_t(cp);
                ASSERT_EQ(bitmap->width, cw);
                ASSERT_EQ(bitmap->height, ch);
                EXPECT_FALSE(bitmap->isColor);
                const QImage expected = painterCell(cp, cell, scale, antiAlias, 3, 2);
                int inked = 0, worst = 0;
                for (int y = 0; y < ch; ++y)
                    for (int x = 0; x < cw; ++x) {
                        const int alpha = bitmap->pixels[std::size_t((y * cw + x) * 4 + 3)];
                        worst = std::max(worst, std::abs(alpha - qAlpha(expected.pixel(x, y))));
                        inked += alpha != 0;
                    }
                // Qt antialiases a diagonal slightly differently at different positions in the
                // image (up to 4/255 at scale 1); every other shape is position-independent.
                const bool diagonal = cp >= 0x2571 && cp <= 0x2573;
                EXPECT_LE(worst, diagonal ? 4 : 0)
                    << std::hex << std::uint32_t(cp) << std::dec << " scale " << scale
                    << " antialias " << antiAlias;
                EXPECT_GT(inked, 0) << std::hex << std::uint32_t(cp);
            }
}

TEST(CustomGlyphRasterizer, ShadesAreWhiteAtPartialCoverageAndOtherCharactersHaveNoBitmap) {
    // A medium shade is white at half coverage.
    const auto shade = CustomGlyphRasterizer::rasterize(0x2592, 8, 16, 1, 1, false);
    ASSERT_TRUE(shade);
    EXPECT_NEAR(shade->pixels[3], 128, 1);

    EXPECT_FALSE(CustomGlyphRasterizer::rasterize(U'A', 10, 20, 1, 1, false));
    EXPECT_FALSE(CustomGlyphRasterizer::rasterize(0x2501, 0, 20, 1, 1, false));
    EXPECT_FALSE(CustomGlyphRasterizer::rasterize(0x2501, 10, 20, 0, 1, false));
    for (char32_t cp = 0x2580; cp <= 0x259F; ++cp) {
        if (!BlockElementMapping::find(cp)) {
            EXPECT_FALSE(CustomGlyphRasterizer::rasterize(cp, 10, 20, 1, 1, false))
                << std::hex << std::uint32_t(cp);
        }
    }
}

} // namespace
