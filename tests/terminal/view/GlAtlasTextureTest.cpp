/*
 * Reads atlas textures back from GL and compares them byte for byte with the atlas's own pixels,
 * then checks that a refused allocation leaves the texture as it was. The atlas owns the texture
 * and drives it, so the first test only writes through the atlas. Both tests also require that no
 * GL error was raised.
 */
#include "terminal/view/gpu/GlAtlasTexture.h"
#include "GlTestContext.h"
#include "terminal/view/gpu/GlDebugLog.h"
#include "terminal/view/gpu/GlyphAtlas.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

std::vector<std::uint8_t> readBack(QOpenGLFunctions_3_3_Core &gl, const GlAtlasTexture &texture,
                                   GlyphAtlasFormat format) {
    const auto bpp = bytesPerPixel(format);
    // The filler shows up as a mismatch if GL writes nothing.
    std::vector<std::uint8_t> pixels(std::size_t(texture.side() * texture.side() * bpp), 0x5A);
    gl.glBindTexture(GL_TEXTURE_2D, texture.id());
    // Rows must be unpadded to fit the vector; the default alignment of 4 could pad one-byte
    // pixels.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glGetTexImage(GL_TEXTURE_2D, 0, format == GlyphAtlasFormat::grayscale ? GL_RED : GL_BGRA,
                     GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<std::uint8_t> pattern(std::int64_t width, std::int64_t height, int seed) {
    std::vector<std::uint8_t> pixels(std::size_t(width * height * 4));
    // Values repeat every 251 bytes, a prime, so a shifted row rarely matches: at width 254, each
    // row starts 12 bytes further into the cycle.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t((i * 37 + std::size_t(seed) * 11) % 251);
    return pixels;
}

// The texture must equal the atlas's CPU copy after writes, a growth and a wipe, in both formats:
// a wrong row length, offset or channel order in an upload shows as a mismatch.
TEST(GlAtlasTexture, TextureEqualsTheCpuCopyThroughWritesGrowthAndWipe) {
    test::GlTestContext context;
    PICTAVO_REQUIRE_GL(context);
    GlDebugLog glErrors;
    auto &gl = *context.gl();
    for (const auto format : {GlyphAtlasFormat::grayscale, GlyphAtlasFormat::bgra}) {
        auto owned = std::make_unique<GlAtlasTexture>(gl, format);
        // Ownership moves to the atlas below, so this pointer is valid only while the atlas lives.
        GlAtlasTexture *texture = owned.get();
        const auto atlas = GlyphAtlas::create(std::move(owned), 256, 512, format);
        ASSERT_TRUE(atlas);
        const auto check = [&](const char *stage) {
            EXPECT_EQ(texture->side(), atlas->size()) << stage;
            // A plain comparison keeps a mismatch from printing up to a megabyte of pixels.
            EXPECT_TRUE(readBack(gl, *texture, format) == atlas->data())
                << stage << " " << formatName(format);
        };
        // Uninitialised storage is not uploaded at creation: write first, then compare.
        for (int i = 0; i < 6; ++i) {
            // The widths 37 to 42 add up to 237, within the first side of 256.
            const auto region = atlas->ensureRegion(37 + i, 23 + 2 * i);
            ASSERT_TRUE(region);
            atlas->write(*region, pattern(region->width, region->height, i), region->width,
                         region->height);
        }
        // The tallest region so far is 33 high, and 33 + 230 = 263 exceeds 256.
        const auto big = atlas->ensureRegion(254, 230); // below the first shelf: grows to 512
        ASSERT_EQ(atlas->size(), 512);
        atlas->write(*big, pattern(254, 230, 9), 254, 230);
        check("after growth");
        atlas->ensureRegion(510, 510); // only a wipe makes room
        ASSERT_TRUE(atlas->didReset());
        check("after wipe");
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    }
    EXPECT_EQ(glErrors.errors(), 0) << glErrors.lastError();
}

TEST(GlAtlasTexture, RefusesASideAboveTheDeviceLimit) {
    test::GlTestContext context;
    PICTAVO_REQUIRE_GL(context);
    GlDebugLog glErrors;
    GLint limit = 0;
    context.gl()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    GlAtlasTexture texture(*context.gl(), GlyphAtlasFormat::grayscale);
    ASSERT_TRUE(texture.allocate(256));
    const unsigned id = texture.id();
    // Asking GL for this side would raise an error, and the log must stay empty.
    EXPECT_FALSE(texture.allocate(std::int64_t(limit) * 2));
    EXPECT_EQ(texture.id(), id);
    EXPECT_EQ(texture.side(), 256);
    EXPECT_EQ(glErrors.errors(), 0) << glErrors.lastError();
}

} // namespace
