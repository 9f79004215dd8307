#include "terminal/view/gpu/RowCustomGlyphs.h"
#include "MirrorAtlasTexture.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::MirrorState;
using pictavo::term::test::MirrorTexture;
using Mode = BufferLine::RenderLineMode;

namespace {

struct Fixture {
    Fixture() {
        gray = GlyphAtlas::create(std::make_unique<MirrorTexture>(grayState), 256, 8192,
                                  GlyphAtlasFormat::grayscale);
        colorState.bpp = 4;
        color = GlyphAtlas::create(std::make_unique<MirrorTexture>(colorState), 256, 4096,
                                   GlyphAtlasFormat::bgra);
        cache = std::make_unique<GlyphEntryCache>(*gray, *color);
    }
    MirrorState grayState, colorState;
    std::unique_ptr<GlyphAtlas> gray, color;
    std::unique_ptr<GlyphEntryCache> cache;
};

// Cells 8.4 px wide and 17 px high at scale 2, the row's bottom at 340.
const RowPixels row{2, 8.4, 17, 17, 340};

TEST(RowCustomGlyphs, BoxAndBlockQuadsLandOnTheColumnsPixelsWithTheirAtlasPlace) {
    struct Case {
        bool antiAlias;
        float blockX0, blockWidth;
    };
    const Case cases[] = {
        {false, 25, 9},      // rounded column edges: 25.2 -> 25, 33.6 -> 34
        {true, 25.2f, 8.4f}, // antialiased blocks keep the fractional column edge
    };
    for (const auto &c : cases) {
        Fixture f;
        const std::vector<CustomGlyphItem> box{{3, 1, 0x2500, QColor(Qt::red)}};
        const std::vector<CustomGlyphItem> block{{3, 1, 0x2584, QColor(Qt::green)},
                                                 {0, 2, 0x2588, QColor(Qt::blue)}};
        std::vector<TextCell> out;
        RowCustomGlyphs::append(box, block, row, 2, c.antiAlias, RowQuadGeometry{}, *f.cache,
                                *f.gray, out);
        ASSERT_EQ(out.size(), 3u) << c.antiAlias;

        // The box cell comes first: whole pixels, the cell's rounded height.
        EXPECT_EQ(out[0].position[0], 25);
        EXPECT_EQ(out[0].position[1], 340);
        EXPECT_EQ(out[0].size[0], 9);
        EXPECT_EQ(out[0].color[0], 1.0f);
        const auto boxEntry = f.cache->custom({0x2500, 9, 17, 2, 2, false});
        ASSERT_TRUE(boxEntry);
        EXPECT_EQ(out[0].texOrigin[0], float(boxEntry->region.x) / 256);
        EXPECT_EQ(out[0].texOrigin[1], float(boxEntry->region.y) / 256);
        EXPECT_EQ(out[0].texSize[0], 9.0f / 256);
        EXPECT_EQ(out[0].texSize[1], 17.0f / 256);

        EXPECT_FLOAT_EQ(out[1].position[0], c.blockX0) << c.antiAlias;
        EXPECT_FLOAT_EQ(out[1].size[0], c.blockWidth) << c.antiAlias;
        EXPECT_EQ(out[1].size[1], 17);
        EXPECT_EQ(out[1].color[1], 1.0f);
        // A block two columns wide gets its own bitmap of two cells' width.
        EXPECT_EQ(out[2].position[0], 0);
        EXPECT_NEAR(out[2].texSize[0] * 256, 17, 0.01); // round(16.8)
        EXPECT_EQ(f.cache->customCount(), 3u);
    }
}

TEST(RowCustomGlyphs, DoubleHeightHalvesShowTheirHalfAndUnknownItemsAreSkipped) {
    Fixture f;
    const RowQuadGeometry top{Mode::doubledTop, 357, PixelRect{0, 340, 400, 357}};
    const std::vector<CustomGlyphItem> items{{1, 1, 0x2502, QColor(Qt::white)},
                                             {2, 1, U'A', QColor(Qt::white)}};
    std::vector<TextCell> out;
    RowCustomGlyphs::append(items, {}, row, 2, false, top, *f.cache, *f.gray, out);
    ASSERT_EQ(out.size(), 1u);
    // Doubled about the top edge (357) the quad spans 323..357; the clip keeps 340..357, the
    // upper half of the bitmap (v from the middle to the top of the region).
    EXPECT_EQ(out[0].position[0], 16); // 2 × round(8.4)
    // 2 × (round(16.8) − round(8.4))
    EXPECT_EQ(out[0].size[0], 18);
    EXPECT_EQ(out[0].position[1], 340);
    EXPECT_EQ(out[0].size[1], 17);
    EXPECT_NEAR(out[0].texSize[1] * 256, 8.5, 1e-4);
}

} // namespace
