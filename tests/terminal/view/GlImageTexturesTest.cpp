#include "terminal/view/gpu/GlImageTextures.h"

#include "GlTestContext.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// A frame's end lets go of the textures of pictures no longer shown, keeps those drawn or kept
// (a picture on a row the frame did not draw again), and a kept one is not uploaded again.
TEST(GlImageTextures, AFrameKeepsTheTexturesOfPicturesStillShown) {
    pictavo::term::test::GlTestContext context;
    PICTAVO_REQUIRE_GL(context);
    GlImageTextures textures(*context.gl());
    QImage drawn(4, 4, QImage::Format_ARGB32_Premultiplied), kept = drawn, gone = drawn;
    drawn.fill(Qt::red);
    kept.fill(Qt::green);
    gone.fill(Qt::blue);
    const unsigned keptId = textures.texture(kept);
    textures.texture(drawn);
    textures.texture(gone);
    textures.endFrame();
    ASSERT_EQ(textures.size(), 3u);
    ASSERT_EQ(textures.uploads(), 3u);

    textures.texture(drawn);
    textures.keep(kept);
    textures.keep(QImage()); // nothing to keep
    textures.endFrame();
    EXPECT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures.texture(kept), keptId);
    EXPECT_EQ(textures.uploads(), 3u);
    textures.texture(gone);
    EXPECT_EQ(textures.uploads(), 4u);
}

} // namespace
