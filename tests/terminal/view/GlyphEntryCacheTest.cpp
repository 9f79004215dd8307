#include "terminal/view/gpu/GlyphEntryCache.h"
#include "MirrorAtlasTexture.h"

#include <QFont>
#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::MirrorState;
using pictavo::term::test::MirrorTexture;

namespace {

QRawFont rawFont(const char *family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    return QRawFont::fromFont(font);
}

quint32 glyphOf(const QRawFont &font, const QString &text) {
    return font.glyphIndexesForString(text).value(0);
}

struct Atlases {
    Atlases(std::int64_t grayMax, std::int64_t colorMax) {
        gray = GlyphAtlas::create(std::make_unique<MirrorTexture>(grayState), 256, grayMax,
                                  GlyphAtlasFormat::grayscale);
        colorState.bpp = 4;
        color = GlyphAtlas::create(std::make_unique<MirrorTexture>(colorState), 256, colorMax,
                                   GlyphAtlasFormat::bgra);
    }
    MirrorState grayState, colorState;
    std::unique_ptr<GlyphAtlas> gray, color;
};

TEST(GlyphEntryCache, GlyphsArePlacedOnceInTheAtlasOfTheirKind) {
    Atlases atlases(8192, 4096);
    GlyphEntryCache cache(*atlases.gray, *atlases.color);
    const QRawFont mono = rawFont("DejaVu Sans Mono", 16);
    const QRawFont emoji = rawFont("Noto Color Emoji", 32);

    const auto g = cache.glyph(mono, "mono16", glyphOf(mono, "g"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->region.x, 1);
    EXPECT_EQ(g->atlasKind, GlyphAtlasKind::grayscale);
    EXPECT_EQ(g->size, QSizeF(double(g->region.width), double(g->region.height)));
    EXPECT_LT(g->bearing.y(), 0); // the descender hangs below the baseline

    const int uploads = atlases.grayState.uploads;
    const auto again = cache.glyph(mono, "mono16", glyphOf(mono, "g"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->region, g->region);
    EXPECT_EQ(atlases.grayState.uploads, uploads); // not rasterised or uploaded again

    // Another face key is another entry, even for the same glyph index.
    const auto other = cache.glyph(mono, "mono17", glyphOf(mono, "g"));
    ASSERT_TRUE(other);
    EXPECT_NE(other->region, g->region);

    const auto grin =
        cache.glyph(emoji, "emoji32", glyphOf(emoji, QString::fromUcs4(U"\U0001F600")));
    ASSERT_TRUE(grin);
    EXPECT_TRUE(grin->isColor);
    EXPECT_EQ(grin->atlasKind, GlyphAtlasKind::color);
    EXPECT_EQ(grin->region.x, 1); // first in the colour atlas

    // A blank glyph has no entry, and nothing is cached for it.
    EXPECT_FALSE(cache.glyph(mono, "mono16", glyphOf(mono, " ")));
    EXPECT_EQ(cache.glyphCount(), 3u);
    EXPECT_FALSE(cache.invalidated());
}

TEST(GlyphEntryCache, GrowthKeepsEntriesAndAWipeDropsThem) {
    Atlases atlases(512, 4096);
    GlyphEntryCache cache(*atlases.gray, *atlases.color);
    const CustomGlyphKey line{0x2500, 40, 80, 2, 1, false};
    const auto first = cache.custom(line);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->region, (AtlasRegion{1, 1, 40, 80}));
    EXPECT_EQ(cache.custom(line)->region, first->region);

    // Cells of other sizes fill the 256 side; the next one grows the atlas to 512.
    int width = 41;
    while (atlases.gray->size() == 256) {
        ASSERT_TRUE(cache.custom({0x2500, width++, 80, 2, 1, false}));
    }
    EXPECT_TRUE(cache.invalidated());
    EXPECT_FALSE(atlases.gray->didReset());
    EXPECT_EQ(cache.custom(line)->region, first->region); // still cached, still valid
    cache.clearInvalidated();

    // Filling 512 forces a wipe: every earlier entry is dropped, font glyphs included.
    const QRawFont mono = rawFont("DejaVu Sans Mono", 16);
    ASSERT_TRUE(cache.glyph(mono, "mono16", glyphOf(mono, "x")));
    while (!atlases.gray->didReset())
        ASSERT_TRUE(cache.custom({0x2588, width++, 120, 2, 1, false}));
    EXPECT_TRUE(cache.invalidated());
    EXPECT_EQ(cache.customCount(), 1u); // only the one placed by the wipe
    EXPECT_EQ(cache.glyphCount(), 0u);
    const auto redrawn = cache.custom(line);
    ASSERT_TRUE(redrawn);
    EXPECT_NE(redrawn->region, first->region); // placed anew after the wipe's glyph
}

} // namespace
