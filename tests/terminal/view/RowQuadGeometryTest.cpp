#include "terminal/view/gpu/RowQuadGeometry.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using QuadMode = BufferLine::RenderLineMode;

namespace {

TEST(RowQuadGeometry, TransformStretchesWideAndTallRowsAboutTheirPivots) {
    struct Case {
        QuadMode mode;
        double pivot;
        PixelRect expected;
    };
    // The rectangle (10, 100) to (18, 120) of a row whose bottom is 100 and top 120.
    const Case cases[] = {
        {QuadMode::single, 0, {10, 100, 18, 120}},
        {QuadMode::doubleWidth, 0, {20, 100, 36, 120}},
        {QuadMode::doubledTop, 120, {20, 80, 36, 120}},   // the top half shows the upper glyph half
        {QuadMode::doubledDown, 100, {20, 100, 36, 140}}, // the bottom half, the lower one
    };
    for (const auto &c : cases) {
        const RowQuadGeometry geometry{c.mode, c.pivot, std::nullopt};
        EXPECT_EQ(geometry.transform(10, 100, 18, 120), c.expected) << int(c.mode);
        // Corners given the other way round come back ordered.
        EXPECT_EQ(geometry.transform(18, 120, 10, 100), c.expected) << int(c.mode);
    }
}

TEST(RowQuadGeometry, ClippingCutsTextureCoordinatesByTheSameFraction) {
    const RowQuadGeometry top{QuadMode::doubledTop, 120, PixelRect{0, 100, 500, 120}};
    const PixelRect doubled = top.transform(10, 100, 18, 120); // (20, 80) to (36, 120)
    const auto cut = top.clipTextured(doubled, TexRect{0.25f, 0.5f, 0.75f, 1.0f});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->first, (PixelRect{20, 100, 36, 120}));
    EXPECT_EQ(cut->second, (TexRect{0.25f, 0.75f, 0.75f, 1.0f}));

    // Outside the clip, or empty: nothing. Without a clip everything passes unchanged.
    EXPECT_FALSE(top.clipTextured(PixelRect{0, 10, 5, 20}, TexRect{}));
    EXPECT_FALSE(top.clipped(PixelRect{5, 105, 5, 110}));
    const RowQuadGeometry plain;
    EXPECT_EQ(plain.clipped(PixelRect{0, 10, 5, 20}), (PixelRect{0, 10, 5, 20}));
}

TEST(RowQuadGeometry, CellsCarryExtentTextureSizeAndStraightColour) {
    const TextCell cell = textCell(PixelRect{2, 4, 12, 24}, TexRect{0.5f, 0.25f, 0.75f, 0.5f},
                                   QColor(255, 0, 0, 128));
    EXPECT_EQ(cell.size[0], 10);
    EXPECT_EQ(cell.size[1], 20);
    EXPECT_EQ(cell.texSize[0], 0.25f);
    EXPECT_EQ(cell.texSize[1], 0.25f);
    EXPECT_EQ(cell.color[0], 1.0f); // not premultiplied by the alpha
    EXPECT_NEAR(cell.color[3], 128 / 255.0, 1e-6);
    const ColorCell fill = colorCell(PixelRect{2, 4, 12, 24}, QColor::fromHsvF(0.5, 1, 1));
    EXPECT_NEAR(fill.color[1], 1.0, 1e-6); // cyan, converted to RGB
    EXPECT_NEAR(fill.color[0], 0.0, 1e-6);
}

} // namespace
