#include "terminal/support/SlabAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace pictavo::term;

namespace {
std::uintptr_t addr(void *p) {
    return reinterpret_cast<std::uintptr_t>(p);
}
} // namespace

TEST(SlabAllocator, SizeClasses) {
    struct Case {
        std::size_t bytes;
        std::int64_t blockBytes; // 0: general allocator
    } cases[] = {{0, 16},      {1, 16},      {16, 16},           {17, 32},
                 {1600, 1600}, {1601, 1616}, {0x20000, 0x20000}, {0x20001, 0}};
    for (const auto &c : cases) {
        SlabAllocator slab;
        EXPECT_EQ(SlabAllocator::sizeClass(c.bytes), c.blockBytes) << c.bytes;
        void *p = slab.allocate(c.bytes);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(addr(p) % 16, 0u);
        std::memset(p, 0xAB, c.bytes);
        EXPECT_EQ(slab.chunkCount(), c.blockBytes ? 1 : 0) << c.bytes;
        EXPECT_EQ(slab.liveBlocks(), c.blockBytes ? 1 : 0) << c.bytes;
        if (c.blockBytes) {
            EXPECT_EQ(slab.chunksOfClass(c.blockBytes).at(0).base, addr(p));
        }
        slab.deallocate(p); // general memory is freed without touching any chunk
        EXPECT_EQ(slab.liveBlocks(), 0);
    }
}

TEST(SlabAllocator, BumpsThenReusesLastFreedFirst) {
    SlabAllocator slab;
    void *a = slab.allocate(1600);
    void *b = slab.allocate(1600);
    EXPECT_EQ(addr(b), addr(a) + 1600);
    EXPECT_EQ(addr(a) % SlabAllocator::chunkBytes, 0u);
    void *c = slab.allocate(1600);
    slab.deallocate(a);
    slab.deallocate(c);
    EXPECT_EQ(slab.allocate(1600), c);
    EXPECT_EQ(slab.allocate(1600), a);
    EXPECT_EQ(addr(slab.allocate(1600)), addr(a) + 3 * 1600); // free list empty: bump again
    EXPECT_EQ(slab.chunkCount(), 1);
}

TEST(SlabAllocator, GrowsByChunksAndSearchesTheNewestFirst) {
    SlabAllocator slab;
    std::vector<void *> blocks;
    for (int i = 0; i < 655; ++i)
        blocks.push_back(slab.allocate(1600));
    EXPECT_EQ(slab.chunkCount(), 1);
    EXPECT_EQ(slab.chunksOfClass(1600).at(0).capacity, 655);
    const std::uintptr_t first = addr(blocks[0]);

    void *second = slab.allocate(1600); // the 656th
    EXPECT_EQ(slab.chunkCount(), 2);
    EXPECT_EQ(addr(second) % SlabAllocator::chunkBytes, 0u);
    auto order = slab.chunksOfClass(1600);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].base, addr(second));
    EXPECT_EQ(order[1].base, first);
    EXPECT_EQ(addr(slab.allocate(1600)), addr(second) + 1600);

    // A block freed in the older chunk moves that chunk to the front.
    slab.deallocate(blocks[10]);
    order = slab.chunksOfClass(1600);
    EXPECT_EQ(order[0].base, first);
    EXPECT_EQ(slab.allocate(1600), blocks[10]);
}

TEST(SlabAllocator, KeepsOneEmptyChunkPerClass) {
    SlabAllocator slab;
    std::vector<void *> blocks;
    for (int i = 0; i < 656; ++i)
        blocks.push_back(slab.allocate(1600));
    ASSERT_EQ(slab.chunkCount(), 2);
    for (void *p : blocks)
        slab.deallocate(p);
    EXPECT_EQ(slab.chunkCount(), 1);
    EXPECT_EQ(slab.cachedEmptyCount(), 1);
    EXPECT_EQ(slab.liveBlocks(), 0);

    // The cached chunk serves the next request from its start and leaves the cache.
    const auto cached = slab.cachedEmptyBases().at(0);
    void *p = slab.allocate(1600);
    EXPECT_EQ(addr(p), cached);
    EXPECT_EQ(slab.cachedEmptyCount(), 0);
    slab.deallocate(p);
}

TEST(SlabAllocator, CachesAtMostEightEmptyChunks) {
    SlabAllocator slab;
    std::vector<void *> blocks;
    for (int k = 1; k <= 9; ++k)
        blocks.push_back(slab.allocate(static_cast<std::size_t>(16 * k)));
    EXPECT_EQ(slab.chunkCount(), 9);
    for (void *p : blocks)
        slab.deallocate(p);
    EXPECT_EQ(slab.cachedEmptyCount(), 8);
    EXPECT_EQ(slab.chunkCount(), 8);
    EXPECT_TRUE(slab.chunksOfClass(16).empty()); // the oldest was given back
    const auto bases = slab.cachedEmptyBases();
    EXPECT_EQ(bases.front(), slab.chunksOfClass(32).at(0).base);
    EXPECT_EQ(bases.back(), slab.chunksOfClass(144).at(0).base);
}

// A released chunk's memory serves the next chunk of any class instead of fresh memory from the
// system, and the reserve shrinks with the chunks in use, down to its floor.
TEST(SlabAllocator, ReleasedChunkMemoryServesTheNextChunk) {
    SlabAllocator slab;
    std::vector<void *> blocks;
    for (int i = 0; i < 656; ++i)
        blocks.push_back(slab.allocate(1600));
    std::vector<std::uintptr_t> bases;
    for (const auto &c : slab.chunksOfClass(1600))
        bases.push_back(c.base);
    ASSERT_EQ(bases.size(), 2u);
    for (void *p : blocks)
        slab.deallocate(p);
    EXPECT_EQ(slab.chunkCount(), 1); // one empty chunk stays in its class
    EXPECT_EQ(slab.reservedCount(), 1);
    const std::uintptr_t kept = slab.chunksOfClass(1600).at(0).base;
    const std::uintptr_t released = kept == bases[0] ? bases[1] : bases[0];

    void *other = slab.allocate(3000); // another class: a new chunk, on the released memory
    EXPECT_EQ(addr(other), released);
    EXPECT_EQ(slab.reservedCount(), 0);
    std::memset(other, 0x5A, 3000);
    slab.deallocate(other);

    // Twenty chunks' worth of lines dropped at once: the reserve follows the chunks still in use
    // as they go, and ends at its floor.
    blocks.clear();
    for (int i = 0; i < 20 * 655; ++i)
        blocks.push_back(slab.allocate(1600));
    for (void *p : blocks)
        slab.deallocate(p);
    EXPECT_EQ(slab.liveBlocks(), 0);
    EXPECT_EQ(slab.reservedCount(), std::int64_t(SlabAllocator::minReservedChunks));
}

// Four threads allocate, fill, check and free blocks of mixed sizes at once. Overlapping blocks
// or a lost update of the shared bookkeeping shows as a corrupted pattern or a wrong count.
TEST(SlabAllocator, ServesThreadsConcurrently) {
    SlabAllocator slab;
    constexpr int threads = 4;
    std::vector<int> failures(threads, 0);
    auto work = [&](int t) {
        std::mt19937 rng(static_cast<unsigned>(t) * 7919u + 1u);
        std::uniform_int_distribution<int> sizes(1, 5000);
        std::vector<std::pair<unsigned char *, std::size_t>> held;
        for (int i = 0; i < 4000; ++i) {
            if (held.size() < 64 && (rng() % 3 != 0 || held.empty())) {
                std::size_t n = static_cast<std::size_t>(sizes(rng));
                if (rng() % 50 == 0)
                    n = 0x20000 + 16; // general allocator now and then
                auto *p = static_cast<unsigned char *>(slab.allocate(n));
                std::memset(p, t + 1, n);
                held.emplace_back(p, n);
            } else {
                const std::size_t k = rng() % held.size();
                auto [p, n] = held[k];
                for (std::size_t j = 0; j < n; ++j)
                    if (p[j] != t + 1) {
                        ++failures[static_cast<std::size_t>(t)];
                        break;
                    }
                slab.deallocate(p);
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
        for (auto [p, n] : held)
            slab.deallocate(p);
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work, t);
    for (auto &th : pool)
        th.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << t;
    EXPECT_EQ(slab.liveBlocks(), 0);
    EXPECT_LE(slab.chunkCount(), static_cast<std::int64_t>(SlabAllocator::maxCachedEmpty));
}

#if defined(__SANITIZE_ADDRESS__)
// Returned blocks are poisoned: touching a line's cells after they went back is reported.
TEST(SlabAllocatorDeathTest, ReportsUseOfReturnedBlocks) {
    SlabAllocator slab;
    auto *keep = static_cast<char *>(slab.allocate(1600));
    auto *p = static_cast<volatile char *>(slab.allocate(1600));
    p[10] = 1;
    slab.deallocate(const_cast<char *>(p));
    EXPECT_DEATH(p[10] = 2, "use-after-poison");
    EXPECT_DEATH(keep[3 * 1600 + 5] = 2, "use-after-poison"); // a block never handed out
    slab.deallocate(keep);
}
#endif
