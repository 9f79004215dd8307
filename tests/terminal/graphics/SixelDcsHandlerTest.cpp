/*
 * Checks Sixel decoding at two levels: data handed straight to the decoder, and a whole escape
 * sequence fed to a terminal whose delegate records the pictures it receives. The direct tests
 * build Sixel text, pass it through a small wrapper and compare the returned size and RGBA pixels
 * with expected values. Two of them also read the process's peak memory before and after decoding,
 * so an oversized picture has to be refused or scaled without first being held at full size.
 */
#include "GraphicsTestSupport.h"

#include "terminal/graphics/SixelDcsHandler.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

// Takes the bare Sixel data, without the escape sequence around it. With the default empty
// palette, a register has a colour only if the data defines it.
std::optional<SixelDcsHandler::Image> decode(std::string_view s,
                                             const std::vector<std::uint32_t> &palette = {},
                                             std::optional<std::int64_t> widthBound = {}) {
    return SixelDcsHandler::decode(
        ByteSpan(reinterpret_cast<const std::uint8_t *>(s.data()), s.size()), palette, widthBound);
}

// A picture `width` × `height` (height a multiple of 6): red on the left half, blue on the right.
std::string halves(int width, int height) {
    // Register 0 is red and register 1 blue, given as RGB percentages. Each "~" paints all six
    // rows of a band, so width 40 gives "#0!20~#1!20~-"; an odd width gives its spare column to
    // blue. The "-" after the last band must not add height: two bands are expected to come out 12
    // high.
    std::string out = "#0;2;100;0;0#1;2;0;0;100";
    const std::string band =
        "#0!" + std::to_string(width / 2) + "~#1!" + std::to_string(width - width / 2) + "~-";
    for (int y = 0; y < height; y += 6)
        out += band;
    return out;
}

// Packs the four bytes with red on top, so results compare with 0xRRGGBBAA literals on either byte
// order. There is no range check: x and y must lie inside the image. In a picture 2 wide, pixel
// (1, 5) starts at byte (5 * 2 + 1) * 4 = 44.
std::uint32_t pixel(const SixelDcsHandler::Image &im, std::int64_t x, std::int64_t y) {
    const auto *p = &im.pixels[std::size_t((y * im.width + x) * 4)];
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

} // namespace

TEST(Sixel, DecodesSizesAndColours) {
    // Register 0 is opaque black and register 1 opaque green, so a case that ends up green took
    // its colour from here or defined the same one itself.
    const std::vector<std::uint32_t> palette = {0x000000FF, 0x00FF00FF};
    struct Case {
        const char *name;
        std::string data;
        std::int64_t width, height;
        // Two corners are enough to tell painted from clear. In "A$!2@", "A" sets row 1 of column
        // 0 and "!2@" sets row 0 of columns 0 and 1, so the picture is 2 x 2 and its bottom right
        // pixel stays 0.
        std::uint32_t topLeft, bottomRight;
    } cases[] = {
        {"RGB red", "#0;2;100;0;0~~", 2, 6, 0xFF0000FF, 0xFF0000FF},
        {"HLS red", "#1;1;120;50;100~~", 2, 6, 0xFF0000FF, 0xFF0000FF},
        {"HLS grey without saturation", "#1;1;0;50;0~", 1, 6, 0x7F7F7FFF, 0x7F7F7FFF},
        {"new line", "#0;2;0;0;100~-~", 1, 12, 0x0000FFFF, 0x0000FFFF},
        {"repeat", "#0;2;0;100;0!5~", 5, 6, 0x00FF00FF, 0x00FF00FF},
        {"register from the live palette", "#1~", 1, 6, 0x00FF00FF, 0x00FF00FF},
        {"register past the palette is transparent", "#7~", 1, 6, 0, 0},
        {"values above 100 count as 100", "#0;2;250;0;0~", 1, 6, 0xFF0000FF, 0xFF0000FF},
        {"six numbers use the first five", "#0;2;0;0;100;77~", 1, 6, 0x0000FFFF, 0x0000FFFF},
        {"four numbers only select", "#1;2;100;0~", 1, 6, 0x00FF00FF, 0x00FF00FF},
        {"data before the first # is skipped", "\"1;1;9;9~~~~#0;2;100;0;0~", 1, 6, 0xFF0000FF,
         0xFF0000FF},
        {"unreached pixels stay clear", "#0;2;100;0;0A$!2@", 2, 2, 0xFF0000FF, 0},
        {"carriage return overdraws", "#0;2;100;0;0~$#1~", 1, 6, 0x00FF00FF, 0x00FF00FF},
        {"no # draws nothing", "~~~", 0, 0, 0, 0},
        {"announced size smaller than painted", "\"1;1;1;1#0;2;100;0;0!3~-!2~", 3, 12, 0xFF0000FF,
         0},
        {"announced size larger than painted", "\"1;1;5;12#0;2;100;0;0~", 1, 6, 0xFF0000FF,
         0xFF0000FF},
        {"a canvas grown both ways keeps what was painted", "#0;2;100;0;0~-!7@$#1-!9~", 9, 18,
         0xFF0000FF, 0x00FF00FF},
    };
    for (const auto &c : cases) {
        const auto im = decode(c.data, palette);
        ASSERT_TRUE(im) << c.name;
        EXPECT_EQ(std::pair(im->width, im->height), std::pair(c.width, c.height)) << c.name;
        // Data that draws nothing still decodes, to an image of size 0 x 0, which has no corner to
        // read.
        if (im->width == 0)
            continue;
        EXPECT_EQ(pixel(*im, 0, 0), c.topLeft) << c.name;
        EXPECT_EQ(pixel(*im, im->width - 1, im->height - 1), c.bottomRight) << c.name;
    }
}

TEST(Sixel, HugeRequestsMakeNoImage) {
    // ru_maxrss is a high-water mark that never falls, so the difference shows growth past the
    // earlier peak.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    // The last string goes back to column 0 and then paints 9999 + 2 = 10,001 columns, so the
    // limit has to hold for the column reached and not just for a single repeat count.
    for (const char *data : {"#0!999999999~", "#0!10001~", "#0~$!9999~!2~"})
        EXPECT_FALSE(decode(data)) << data;
    // One column wide, so it is the height alone that gets this picture refused: 1700 bands of 6
    // rows.
    std::string tall = "#0";
    for (int i = 0; i < 1700; ++i)
        tall += "~-";
    EXPECT_FALSE(decode(tall)) << "10,200 rows";
    EXPECT_TRUE(decode("#0!10000~")) << "10,000 is allowed";
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB";
}

// The host's bound keeps a picture wider than its view from ever being held at full size: it is
// painted straight at the bound, in proportion, each sixel where its position scales to.
TEST(Sixel, PicturesWiderThanTheBoundArePaintedAtTheBound) {
    // The last case scales 9996 rows by 500 / 10000 to 499.8 and expects 500, so the height is not
    // cut down to a whole number.
    struct Case {
        const char *name;
        int width, height;
        std::optional<std::int64_t> bound;
        std::int64_t outWidth, outHeight;
    } cases[] = {
        {"no bound", 40, 12, std::nullopt, 40, 12},
        {"bound wider than the picture", 40, 12, 100, 40, 12},
        {"bound as wide as the picture", 40, 12, 40, 40, 12},
        {"halved", 40, 12, 20, 20, 6},
        {"a square ten thousand wide", 10000, 9996, 500, 500, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const auto im = decode(halves(c.width, c.height), {}, c.bound);
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        ASSERT_TRUE(im);
        EXPECT_EQ(std::pair(im->width, im->height), std::pair(c.outWidth, c.outHeight));
        // Stops the test on a short buffer, because the pixel reads below do not check their
        // range.
        ASSERT_EQ(im->pixels.size(), std::size_t(c.outWidth * c.outHeight * 4));
        EXPECT_EQ(pixel(*im, 0, 0), 0xFF0000FFu);
        // The columns on either side of the middle, 9 and 10 in a picture 20 wide, catch a scaled
        // edge that is off by a single column.
        EXPECT_EQ(pixel(*im, im->width / 2 - 1, im->height - 1), 0xFF0000FFu);
        EXPECT_EQ(pixel(*im, im->width / 2, 0), 0x0000FFFFu);
        EXPECT_EQ(pixel(*im, im->width - 1, im->height - 1), 0x0000FFFFu);
        // Full size would have been 400 MB.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB";
    }
}

TEST(Sixel, ReachesTheHostAsABitmap) {
    GraphicsFixture f;
    // The raster attributes announce 2 x 6, and two full sixels paint just that.
    f.feed("\x1BP0;1;0q\"1;1;2;6#0;2;100;0;0~~\x1B\\");
    ASSERT_EQ(f.delegate->pictures.size(), 1u);
    const auto &p = f.delegate->pictures[0];
    EXPECT_TRUE(p.bitmap);
    EXPECT_EQ(std::pair(p.width, p.height), (std::pair<std::int64_t, std::int64_t>{2, 6}));
    ASSERT_EQ(p.bytes.size(), 2u * 6 * 4);
    // The last four bytes are the bottom right pixel, opaque red in RGBA order.
    EXPECT_EQ(std::vector<std::uint8_t>(p.bytes.end() - 4, p.bytes.end()),
              (std::vector<std::uint8_t>{0xFF, 0, 0, 0xFF}));
    EXPECT_FALSE(p.context);
    EXPECT_FALSE(f.t().supportsCheckpoint());
    // Past the limits nothing reaches the host.
    f.feed("\x1BPq#0!999999999~\x1B\\");
    // Still the one picture from before: the refused one added nothing.
    EXPECT_EQ(f.delegate->pictures.size(), 1u);
}
