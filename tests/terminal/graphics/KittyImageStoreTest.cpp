/*
 * Feeds kitty graphics escape sequences to a terminal held by a GraphicsFixture and checks the
 * bookkeeping that follows: images by id, the numbers a client gives them, placement records and
 * the running byte total. `store` builds the transmit commands, while `storedIds` and `sumOfStore`
 * reduce the image map to values that can be compared. State is read after a feed returns, so
 * evictions and deletions have already happened by then. The order of steps matters, since ids and
 * access stamps are handed out as commands arrive.
 */
#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

// Transmits (or transmits and shows) a 10 x 10 RGBA image of 400 bytes, or of `pixelsCount`
// pixels in one row.
std::string store(int id, bool show = false, int pixelsCount = 100) {
    // The default count of 100 gives the 10 x 10 square; another count becomes a single row, so 25
    // pixels are sent as s=25,v=1 and take 100 bytes.
    const int w = pixelsCount == 100 ? 10 : pixelsCount, h = pixelsCount == 100 ? 10 : 1;
    return apc(std::string(show ? "a=T" : "a=t") + ",i=" + std::to_string(id) +
                   ",f=32,s=" + std::to_string(w) + ",v=" + std::to_string(h),
               b64(pixels(std::size_t(pixelsCount))));
}

std::set<std::uint32_t> storedIds(KittyGraphicsState &s) {
    std::set<std::uint32_t> ids;
    for (const auto &[id, image] : s.imagesById)
        ids.insert(id);
    return ids;
}

// Adds up the sizes afresh, as a check on `totalImageBytes`, which would drift if a replacement or
// an eviction forgot to subtract the old size.
std::int64_t sumOfStore(KittyGraphicsState &s) {
    std::int64_t total = 0;
    for (const auto &[id, image] : s.imagesById)
        total += image.byteSize;
    return total;
}

} // namespace

// The budget counts the strips a shown image leaves on the lines as well: a 10 x 10 image shown
// in 8 x 16 cells takes a strip 10 x 16 pixels, 640 bytes, beside its 400 stored ones.
TEST(KittyImageStore, BudgetEvictsUnusedOldestThenUsedOldest) {
    // Unplaced images go first, oldest stamp first, then placed ones. With A placed, A costs 400 +
    // 640 = 1040, and B and C bring the sum to 1840; dropping B gives 1440, under 1600. In the
    // lowered case 2080 + 100 = 2180 exceeds 1500: D goes, leaving 2080, then A with its strip,
    // leaving 1040. The stamp case starts at 2000 because its put briefly takes 1440, which a
    // limit of 1000 would not hold.
    struct Case {
        const char *name;
        std::int64_t limit;
        std::vector<std::string> steps;
        std::int64_t lowerTo; // applied before the last step when >= 0
        std::set<std::uint32_t> kept;
    } cases[] = {
        {"none placed: C evicts A", 1000, {store(1), store(2), store(3)}, -1, {2, 3}},
        {"A placed: C evicts B", 1600, {store(1, true), store(2), store(3)}, -1, {1, 3}},
        {"A and B placed: C evicts itself",
         2200,
         {store(1, true), store(2, true), store(3)},
         -1,
         {1, 2}},
        {"lowered to 1500: D, then the oldest placed with its strip",
         2200,
         {store(1, true), store(2, true), store(4, false, 25)},
         1500,
         {2}},
        {"budget 0 keeps no unplaced image", 0, {store(1), store(2)}, -1, {}},
        {"negative budget acts as 0", -5, {store(1)}, -1, {}},
        {"a put refreshes the stamp",
         2000,
         {store(1), store(2), apc("a=p,i=1,C=1"), apc("a=d,d=i,i=1"), store(3)},
         1000,
         {1, 3}},
    };
    for (const auto &c : cases) {
        GraphicsFixture f(80, 24, c.limit);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // The earlier steps run under the first limit, so the lower one meets a store that is
            // already filled and is applied by the last command.
            if (i + 1 == c.steps.size() && c.lowerTo >= 0)
                f.t().options().kittyImageCacheLimitBytes = c.lowerTo;
            f.feed(c.steps[i]);
        }
        EXPECT_EQ(storedIds(f.state()), c.kept) << c.name;
        // The running total covers stored images alone; strips weigh on the budget but are not
        // part of this figure.
        EXPECT_EQ(f.state().totalImageBytes, sumOfStore(f.state())) << c.name;
    }
}

TEST(KittyImageStore, AnImageEvictedAtOnceIsStillAnsweredAndShown) {
    GraphicsFixture f(80, 24, 0);
    EXPECT_EQ(f.run(store(1, true)), std::vector<std::string>{reply("Gi=1;OK")});
    EXPECT_EQ(f.delegate->pictures.size(), 1u);
    // Shown, so in use: a budget of 0 still evicts it in the second phase.
    EXPECT_TRUE(f.state().imagesById.empty());
    // The picture stays with the host, but its id is gone from the store, so a later put has
    // nothing to refer to.
    EXPECT_EQ(f.run(apc("a=p,i=1")),
              std::vector<std::string>{reply("Gi=1;ENOENT: image not found")});
}

TEST(KittyImageStore, ReplacingKeepsNumbersAndAdjustsTheTotal) {
    GraphicsFixture f;
    f.feed(apc("a=t,I=7,f=32,s=10,v=10", b64(pixels(100))));
    // The command gives a number and no id, so the terminal picks the id; the first one is 1,
    // which the next transmission then replaces by name.
    ASSERT_EQ(f.state().imageNumbers.at(7), 1u);
    f.feed(store(1, false, 5));
    // Five pixels take 20 bytes. A replacement that failed to release the old 400 would show 420.
    EXPECT_EQ(f.state().totalImageBytes, 20);
    EXPECT_EQ(f.state().imageNumbers.at(7), 1u);
    // PNG data counts its pixels, not its encoded length.
    f.feed(apc("a=t,i=2,f=100", b64(makePng(300, 200))));
    EXPECT_EQ(f.state().imagesById.at(2).byteSize, 300 * 200 * 4);
    EXPECT_EQ(f.state().totalImageBytes, 20 + 300 * 200 * 4);
}

TEST(KittyImageStore, UpperCaseDeleteFreesImageAndItsNumbers) {
    GraphicsFixture f;
    f.feed(apc("a=T,I=3,f=32,s=1,v=1", b64(pixels(1))));
    f.feed(apc("a=t,I=4,f=32,s=1,v=1", b64(pixels(1))));
    ASSERT_EQ(storedIds(f.state()), (std::set<std::uint32_t>{1, 2}));
    // The lower-case form takes away the placement of image 1 but leaves both images stored.
    f.feed(apc("a=d,d=i,i=1"));
    EXPECT_EQ(storedIds(f.state()), (std::set<std::uint32_t>{1, 2}));
    // The command names image 1, yet image 2, sent without being shown, is expected to go as well,
    // along with both numbers.
    f.feed(apc("a=d,d=I,i=1"));
    EXPECT_EQ(storedIds(f.state()), std::set<std::uint32_t>{});
    EXPECT_TRUE(f.state().imageNumbers.empty());
    EXPECT_EQ(f.state().totalImageBytes, 0);
}

TEST(KittyImageStore, ClearAllKeepsTheIdCounterAndRestartsStamps) {
    GraphicsFixture f;
    f.feed(apc("a=t,I=1,f=32,s=1,v=1", b64(pixels(1))));
    f.feed(apc("a=T,I=2,f=32,s=1,v=1", b64(pixels(1))));
    f.feed("\x1B[2J");
    EXPECT_TRUE(f.state().imagesById.empty());
    EXPECT_TRUE(f.state().imageNumbers.empty());
    EXPECT_EQ(f.linesWithStrips(f.t().normalBuffer()), 0);
    // Ids 1 and 2 were used before the clear, so the next free one is 3; the access stamp, in
    // contrast, starts again at 1.
    EXPECT_EQ(f.run(apc("a=t,I=9,f=32,s=1,v=1", b64(pixels(1)))),
              std::vector<std::string>{reply("Gi=3,I=9;OK")});
    EXPECT_EQ(f.state().imagesById.at(3).lastAccessTick, 1u);
}

TEST(KittyImageStore, ClearingOnTheAlternateScreenLeavesNormalStrips) {
    GraphicsFixture f;
    f.feed(apc("a=T,i=1,p=1,f=32,s=1,v=1", b64(pixels(1))));
    f.feed("\x1B[?1049h");
    f.feed(apc("a=T,i=2,p=1,f=32,s=1,v=1", b64(pixels(1))));
    ASSERT_EQ(f.linesWithStrips(f.t().altBuffer()), 1);
    f.feed("\x1B[2J");
    EXPECT_EQ(f.linesWithStrips(f.t().altBuffer()), 0);
    EXPECT_EQ(f.linesWithStrips(f.t().normalBuffer()), 1);
    // The clear drops the records of both screens, even though the strip on the normal screen
    // stays until the full reset below.
    EXPECT_TRUE(f.state().placementsByKey.empty());
    // The literal is split because a hex escape takes in as many hex digits as follow, and `c` is
    // one.
    f.feed("\x1B"
           "c");
    EXPECT_EQ(f.linesWithStrips(f.t().normalBuffer()), 0);
}

TEST(KittyImageStore, ClearingOneBufferKeepsWhatTheOtherUses) {
    GraphicsFixture f;
    f.feed(apc("a=T,i=1,p=1,f=32,s=1,v=1", b64(pixels(1))));
    f.feed("\x1B[?1049h");
    f.feed(apc("a=T,i=2,p=1,f=32,s=1,v=1", b64(pixels(1))));
    f.feed(apc("a=p,i=1,p=2,C=1"));
    // Image 1 now has a placement on each screen, image 2 one on the alternate screen alone.
    EXPECT_EQ(f.state().placementsByKey.size(), 3u);
    // Leaving with the request to clear the alternate screen, then entering it again.
    f.feed("\x1B[?1049l\x1B[?1049h");
    // Image 2 lost its last placement with the alternate screen and is freed; image 1 survives
    // through its placement {1, 1} on the normal screen.
    EXPECT_EQ(storedIds(f.state()), std::set<std::uint32_t>{1});
    EXPECT_EQ(f.state().placementsByKey.size(), 1u);
    EXPECT_EQ(f.state().placementsByKey.count({1, 1}), 1u);
}
