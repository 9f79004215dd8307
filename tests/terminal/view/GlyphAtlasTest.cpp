/*
 * Checks glyph atlas packing, growth, wiping, freezing and pixel writes without a GPU. The atlas
 * is built over a mirror texture whose MirrorState the test keeps, so the atlas's own bytes can be
 * compared with what was uploaded, and allocation failures can be switched on midway. Regions come
 * from ensureRegion, whose outcome also shows in size(), didReset() and the debug log, and write
 * then fills them. The last test needs no atlas: it runs the choice of the maximum side against a
 * process-wide environment variable, which it puts back afterwards.
 */
#include "terminal/view/gpu/GlyphAtlas.h"
#include "MirrorAtlasTexture.h"

#include "platform/DebugLog.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace pictavo;
using namespace pictavo::term;
using pictavo::term::test::MirrorState;
using pictavo::term::test::MirrorTexture;

namespace {

// The state is shared with the texture the atlas owns, so declare it before the atlas: it is then
// destroyed after it.
std::unique_ptr<GlyphAtlas> makeAtlas(MirrorState &state, std::int64_t size, std::int64_t maxSize,
                                      GlyphAtlasFormat format = GlyphAtlasFormat::grayscale) {
    // The mirror must know the pixel width before create, which already allocates the first
    // texture.
    state.bpp = bytesPerPixel(format);
    return GlyphAtlas::create(std::make_unique<MirrorTexture>(state), size, maxSize, format);
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int occurrences(const std::string &text, const std::string &needle) {
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// Log lines containing `needle` written while `action` ran.
template <typename F> int logged(const std::string &needle, F &&action) {
    // The log is shared by the whole process, so the difference is taken: lines that earlier tests
    // wrote with the same text do not count.
    const int before = occurrences(DebugLog::tail(), needle);
    action();
    return occurrences(DebugLog::tail(), needle) - before;
}

// Valid for the one-byte grayscale format only. Row 0 is the first row in memory, and the stride
// is the current side, so a pixel's index changes when the atlas grows.
std::uint8_t gray(const GlyphAtlas &atlas, std::int64_t x, std::int64_t y) {
    return atlas.data()[std::size_t(y * atlas.size() + x)];
}

// A bitmap whose pixel (x, y) has alpha 10 * (y + 1) + x (rows top to bottom), white-ish colour.
std::vector<std::uint8_t> numbered(std::int64_t width, std::int64_t height) {
    std::vector<std::uint8_t> pixels(std::size_t(width * height * 4));
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            auto *p = &pixels[std::size_t((y * width + x) * 4)];
            // The alpha wraps at 256 in large bitmaps: in a 254 x 254 one, pixel (4, 247) has 10 *
            // 248 + 4 = 2484, stored as 180.
            const auto a = std::uint8_t(10 * (y + 1) + x);
            p[0] = std::uint8_t(a / 2);
            p[1] = std::uint8_t(a / 3);
            p[2] = std::uint8_t(a / 4);
            p[3] = a;
        }
    return pixels;
}

TEST(GlyphAtlas, CreationClampsTheSideAndRaisesTheMaximum) {
    struct Case {
        // The first two are the arguments, the last two the side and maximum expected. A maximum
        // under 256 is raised to 256 first, then the side is brought between 256 and that maximum.
        std::int64_t size, maxSize, side, effectiveMax;
    };
    const Case cases[] = {
        {100, 8192, 256, 8192},
        {1024, 512, 512, 512},
        {100, 100, 256, 256},
        {1024, 8192, 1024, 8192},
    };
    for (const auto &c : cases) {
        MirrorState state;
        const auto atlas = makeAtlas(state, c.size, c.maxSize);
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->size(), c.side) << c.size << " " << c.maxSize;
        EXPECT_EQ(atlas->maxSize(), c.effectiveMax) << c.size << " " << c.maxSize;
        EXPECT_EQ(state.side, c.side);
        EXPECT_EQ(atlas->data().size(), std::size_t(c.side * c.side));
    }
    // When the very first texture cannot be allocated, create gives a null pointer rather than an
    // atlas without a texture.
    MirrorState failing;
    failing.failAllocations = true;
    EXPECT_FALSE(makeAtlas(failing, 1024, 8192));
}

TEST(GlyphAtlas, PacksPaddedSlotsIntoShelves) {
    MirrorState state;
    const auto atlas = makeAtlas(state, 256, 8192);
    // Each slot is the glyph plus a border pixel on every side, and the region leaves the border
    // out. The first slot covers x 0 to 11, so the next region starts at 12 + 1 = 13, and the
    // third at 24 + 1 = 25.
    EXPECT_EQ(atlas->ensureRegion(10, 20), (AtlasRegion{1, 1, 10, 20}));
    EXPECT_EQ(atlas->ensureRegion(10, 20), (AtlasRegion{13, 1, 10, 20}));
    EXPECT_EQ(atlas->ensureRegion(5, 30), (AtlasRegion{25, 1, 5, 30}));
    // 31 + 230 no longer fits the shelf's width: a new shelf under the tallest slot (30 + 2).
    EXPECT_EQ(atlas->ensureRegion(230, 4), (AtlasRegion{1, 33, 230, 4}));
    EXPECT_FALSE(atlas->didReset());
    EXPECT_EQ(atlas->size(), 256);

    for (const auto &[w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}})
        EXPECT_FALSE(atlas->ensureRegion(w, h)) << w << "x" << h;
}

TEST(GlyphAtlas, AGlyphLargerThanTheMaximumIsRefusedWithoutChange) {
    MirrorState state;
    const auto atlas = makeAtlas(state, 256, 512);
    atlas->ensureRegion(10, 10);
    // With its border the glyph needs 511 + 2 = 513, one more than the maximum of 512. No growth
    // or wipe could make room, so neither is tried and nothing is logged.
    const int logLines = logged("GlAtlas", [&] { EXPECT_FALSE(atlas->ensureRegion(511, 4)); });
    EXPECT_EQ(logLines, 0);
    EXPECT_EQ(atlas->size(), 256);
    EXPECT_FALSE(atlas->didReset());
    // The packing cursor was not disturbed.
    EXPECT_EQ(atlas->ensureRegion(10, 10), (AtlasRegion{13, 1, 10, 10}));
}

TEST(GlyphAtlas, GrowingKeepsRegionsPixelsAndTheTextureInStep) {
    MirrorState state;
    const auto atlas = makeAtlas(state, 256, 4096);
    const auto first = atlas->ensureRegion(254, 254); // the whole atlas
    ASSERT_TRUE(first);
    atlas->write(*first, numbered(254, 254), 254, 254);
    // This is bitmap pixel (4, 247), alpha 180. Being nonzero, it tells kept pixels from a cleared
    // atlas.
    const std::uint8_t before = gray(*atlas, 5, 7);

    std::optional<AtlasRegion> second;
    const int grew = logged("GlAtlas: glyph atlas (grayscale) grow: 256 -> 512",
                            [&] { second = atlas->ensureRegion(10, 10); });
    EXPECT_EQ(grew, 1);
    // The new slot opens a shelf under the 256-high first one, hence y = 256 + 1. Regions handed
    // out earlier keep their coordinates.
    EXPECT_EQ(second, (AtlasRegion{1, 257, 10, 10}));
    EXPECT_EQ(atlas->size(), 512);
    EXPECT_FALSE(atlas->didReset());
    // Growth has to copy row by row: with the wider stride the same pixel moves from index 7 * 256
    // + 5 = 1797 to 7 * 512 + 5 = 3589.
    EXPECT_EQ(gray(*atlas, 5, 7), before);
    EXPECT_EQ(state.side, 512);
    EXPECT_EQ(state.pixels, atlas->data());

    // A slot taller than twice the side jumps straight to the side that holds it.
    EXPECT_TRUE(atlas->ensureRegion(1500, 10));
    // The slot needs 1502 pixels, so 1024 is passed over and 2048 taken in a single call.
    EXPECT_EQ(atlas->size(), 2048);
    EXPECT_EQ(gray(*atlas, 5, 7), before);
    EXPECT_EQ(state.pixels, atlas->data());
}

TEST(GlyphAtlas, FullAtTheMaximumWipesAndLogsOnceUntilItGrowsAgain) {
    MirrorState state;
    const auto atlas = makeAtlas(state, 256, 256);
    const auto first = atlas->ensureRegion(254, 254);
    atlas->write(*first, numbered(254, 254), 254, 254);

    const std::string message =
        "glyph atlas (grayscale) reset at size 256: glyph working set exceeds capacity";
    std::optional<AtlasRegion> region;
    EXPECT_EQ(logged(message, [&] { region = atlas->ensureRegion(10, 20); }), 1);
    EXPECT_TRUE(atlas->didReset());
    EXPECT_EQ(region, (AtlasRegion{1, 1, 10, 20}));
    // This pixel held 113 before and lies outside the new 10 x 20 slot, so zero shows that the
    // wipe cleared the bytes and not just the packing position.
    EXPECT_EQ(gray(*atlas, 100, 100), 0);
    EXPECT_EQ(state.pixels, atlas->data());

    // A second wipe is not logged again; the next successful call clears the flag.
    EXPECT_EQ(logged(message, [&] { region = atlas->ensureRegion(254, 254); }), 0);
    // The slot needs the full 256 x 256 and the small glyph is in the way, so the atlas wipes
    // again. Callers must read this flag even when no line is logged, since all earlier regions
    // are void.
    EXPECT_TRUE(atlas->didReset());
    EXPECT_EQ(region, (AtlasRegion{1, 1, 254, 254}));
    // A zero size yields no region, yet the call still resets the flag left by the one before.
    atlas->ensureRegion(0, 0);
    EXPECT_FALSE(atlas->didReset());
}

TEST(GlyphAtlas, AFailedGrowthWipesInstead) {
    MirrorState state;
    const auto atlas = makeAtlas(state, 256, 1024);
    atlas->ensureRegion(254, 254);
    // Set only after creation, so the first texture exists and just the growth to 512 fails. The
    // old side stays in use and the request is served from a wiped atlas.
    state.failAllocations = true;
    std::optional<AtlasRegion> region;
    EXPECT_EQ(logged("glyph atlas (grayscale) grow to 512 failed: texture allocation",
                     [&] { region = atlas->ensureRegion(10, 10); }),
              1);
    EXPECT_EQ(atlas->size(), 256);
    EXPECT_TRUE(atlas->didReset());
    EXPECT_EQ(region, (AtlasRegion{1, 1, 10, 10}));
}

TEST(GlyphAtlas, FrozenAndFullSkipsWithoutGrowingOrWiping) {
    MirrorState state;
    const auto atlas = makeAtlas(state, 256, 1024, GlyphAtlasFormat::bgra);
    const auto first = atlas->ensureRegion(254, 254);
    atlas->write(*first, numbered(254, 254), 254, 254);
    // A copy, not a reference, so that the later comparison can notice a change.
    const auto snapshot = atlas->data();
    atlas->setFrozen(true);

    const std::string message = "glyph atlas (bgra) frozen and full; glyphs will be skipped";
    // Both requests are refused but only the first is logged, which keeps a full frozen atlas from
    // filling the log.
    const int lines = logged(message, [&] {
        EXPECT_FALSE(atlas->ensureRegion(10, 10));
        EXPECT_FALSE(atlas->ensureRegion(10, 10));
    });
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(atlas->size(), 256);
    EXPECT_FALSE(atlas->didReset());
    EXPECT_EQ(atlas->data(), snapshot);

    // Thawed, it grows; growth re-arms the frozen message.
    atlas->setFrozen(false);
    EXPECT_TRUE(atlas->ensureRegion(10, 10));
    EXPECT_EQ(atlas->size(), 512);
    // The slot of 502 x 242 does not fit beside the 12-wide one, so it starts a shelf at 256 + 12
    // = 268 and ends at 510.
    atlas->ensureRegion(500, 240); // fills the rest of the 512 side
    atlas->setFrozen(true);
    // 302 is within the maximum of 1024, so the refusal comes from being frozen and full, which
    // logs, and not from the silent refusal of oversized glyphs.
    EXPECT_EQ(logged(message, [&] { EXPECT_FALSE(atlas->ensureRegion(300, 300)); }), 1);
}

TEST(GlyphAtlas, WriteFlipsRowsAndRepeatsTheEdgeIntoTheBorder) {
    MirrorState state;
    const auto atlas = makeAtlas(state, 256, 256);
    const auto region = atlas->ensureRegion(3, 2);
    ASSERT_EQ(region, (AtlasRegion{1, 1, 3, 2}));
    const int uploadsBefore = state.uploads;
    atlas->write(*region, numbered(3, 2), 3, 2);
    // One upload carries the glyph and its border together.
    EXPECT_EQ(state.uploads, uploadsBefore + 1);

    // Bitmap rows: top (alpha 10, 11, 12), bottom (20, 21, 22). The region's first row is the
    // bottom row; the border repeats the nearest edge pixel, corners included.
    const std::uint8_t expected[4][5] = {
        {20, 20, 21, 22, 22},
        {20, 20, 21, 22, 22},
        {10, 10, 11, 12, 12},
        {10, 10, 11, 12, 12},
    };
    // The loop covers the whole 5 x 4 slot from the atlas corner: the outer rows and columns are
    // border, the inner 3 x 2 is the region. The two checks after it show that nothing spilled
    // past the slot.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(gray(*atlas, x, y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(gray(*atlas, 5, 0), 0);
    EXPECT_EQ(gray(*atlas, 0, 4), 0);
    EXPECT_EQ(state.pixels, atlas->data());

    // A size that does not match, a short array or a region outside the atlas writes nothing.
    const auto snapshot = atlas->data();
    const auto next = atlas->ensureRegion(2, 2);
    atlas->write(*next, numbered(3, 2), 3, 2);
    // A 2 x 2 bitmap needs 2 * 2 * 4 = 16 bytes, so 15 is one short. In the next call 250 + 8 =
    // 258 passes the side of 256.
    atlas->write(*next, std::vector<std::uint8_t>(15, 255), 2, 2);
    atlas->write(AtlasRegion{250, 250, 8, 8}, numbered(8, 8), 8, 8);
    EXPECT_EQ(atlas->data(), snapshot);
}

TEST(GlyphAtlas, ColourWritesKeepAllFourBytes) {
    MirrorState state;
    const auto atlas = makeAtlas(state, 256, 256, GlyphAtlasFormat::bgra);
    const auto region = atlas->ensureRegion(2, 1);
    const auto pixels = numbered(2, 1);
    atlas->write(*region, pixels, 2, 1);
    const auto *p = atlas->data().data() + (1 * 256 + 2) * 4; // second pixel of the region
    // The two pixels are 5, 3, 2, 10 and 5, 3, 2, 11: only the last byte tells them apart, and all
    // four must arrive in the same order.
    EXPECT_EQ(std::vector<std::uint8_t>(p, p + 4),
              std::vector<std::uint8_t>(pixels.begin() + 4, pixels.end()));
    const auto *corner = atlas->data().data() + 0;
    EXPECT_EQ(std::vector<std::uint8_t>(corner, corner + 4),
              std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 4));
    EXPECT_EQ(state.pixels, atlas->data());
}

TEST(GlyphAtlas, MaximumSideFollowsTheEnvironmentWithinTheDeviceLimit) {
    struct Case {
        const char *value; // nullptr: unset
        std::int64_t device;
        std::int64_t grayscale, bgra;
    };
    // Text that is not wholly a number falls back to the format's default, 8192 or 4096, capped by
    // the device. A number is brought between 256 and the device limit, and one too large to parse
    // counts as the limit. The result need not be a power of two, as 300 shows.
    const Case cases[] = {
        {nullptr, 16384, 8192, 4096},
        {"", 16384, 8192, 4096},
        {"abc", 16384, 8192, 4096},
        {"12a", 16384, 8192, 4096},
        {"100", 16384, 256, 256},
        {"20000", 16384, 16384, 16384},
        {"+300", 16384, 300, 300},
        {"-5", 16384, 256, 256},
        {"99999999999999999999999", 16384, 16384, 16384},
        {nullptr, 2048, 2048, 2048},
        {"3000", 2048, 2048, 2048},
    };
    const char *saved = std::getenv("ANSIWORK_ATLAS_MAX");
    // Copied at once, because setenv and unsetenv may invalidate the pointer from getenv.
    // Afterwards the pointer serves only to tell set from unset.
    const std::string restore = saved ? saved : "";
    for (const auto &c : cases) {
        if (c.value)
            setenv("ANSIWORK_ATLAS_MAX", c.value, 1);
        else
            unsetenv("ANSIWORK_ATLAS_MAX");
        const std::string label = c.value ? c.value : "(unset)";
        // EXPECT rather than ASSERT: a failed case must not leave the test before the variable is
        // restored.
        EXPECT_EQ(GlyphAtlas::recommendedMaxSize(GlyphAtlasFormat::grayscale, c.device),
                  c.grayscale)
            << label << " on " << c.device;
        EXPECT_EQ(GlyphAtlas::recommendedMaxSize(GlyphAtlasFormat::bgra, c.device), c.bgra)
            << label << " on " << c.device;
    }
    if (saved)
        setenv("ANSIWORK_ATLAS_MAX", restore.c_str(), 1);
    else
        unsetenv("ANSIWORK_ATLAS_MAX");
}

} // namespace
