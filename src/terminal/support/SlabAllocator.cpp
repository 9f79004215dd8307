/*
 * Hands out blocks from 1 MiB chunks aligned to their own size, so masking a block's address leads
 * to its chunk. An allocation searches the list of its size class for a chunk with room; a free
 * that leaves other blocks live moves the chunk to the front of that list. An emptied chunk is
 * either cached whole for its class or released, its bare memory then going to a reserve that
 * serves every class. lock_ guards lists, map, cache and counters, and reserveLock_ the reserve
 * alone.
 */
#include "terminal/support/SlabAllocator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Blocks that are not handed out stay poisoned, so that AddressSanitizer reports a line that
// touches its cells after returning them, as it would for general-allocator memory.
#define SLAB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define SLAB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define SLAB_POISON(p, n) ((void)(p), (void)(n))
#define SLAB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace pictavo::term {

namespace {

[[noreturn]] void fatal(const char *message) {
    std::fprintf(stderr, "SlabAllocator: %s\n", message);
    std::abort();
}

// Rounds up to a multiple of 16 with a floor of 16, so 0 gives 16 and 100 gives 112. The floor
// also leaves room in each block for the free-list index. The 15 largest sizes would wrap round to
// a tiny one, hence the check.
std::size_t roundedSize(std::size_t bytes) {
    if (bytes > SIZE_MAX - 15)
        fatal("allocation size overflows");
    const std::size_t size = (std::max<std::size_t>(bytes, 16) + 15) & ~std::size_t(15);
    return size;
}

// 1 MiB aligned to 1 MiB straight from the system: twice the size mapped, the unaligned ends
// given back.
std::byte *mapChunk() {
    const std::size_t span = 2 * SlabAllocator::chunkBytes;
    void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds up to the next 1 MiB boundary: a mapping at 0x12380000 gives 0x12400000, so 0x80000
    // bytes are cut in front and as many behind 0x12500000.
    const std::uintptr_t aligned =
        (start + SlabAllocator::chunkBytes - 1) & ~std::uintptr_t(SlabAllocator::chunkBytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t end = aligned + SlabAllocator::chunkBytes;
    if (start + span > end)
        munmap(reinterpret_cast<void *>(end), start + span - end);
    return reinterpret_cast<std::byte *>(aligned);
}

void unmapChunk(std::byte *base) {
    munmap(base, SlabAllocator::chunkBytes);
}

void *generalAllocate(std::size_t size) {
    void *p = std::aligned_alloc(16, size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

SlabAllocator::SlabAllocator() {
    // One slot beyond the limit, because deallocate appends before it evicts; the vector then
    // never reallocates.
    cachedEmpty_.reserve(maxCachedEmpty + 1);
}

// Takes no lock, so no other thread may still be using the instance, and slab blocks still held
// become invalid.
SlabAllocator::~SlabAllocator() {
    for (auto &[base, chunk] : chunkByBase_) {
        SLAB_UNPOISON(chunk->base, chunkBytes);
        unmapChunk(chunk->base);
        delete chunk;
    }
    for (std::byte *base : reserve_)
        unmapChunk(base);
}

SlabAllocator &SlabAllocator::shared() {
    // Never destroyed: lines may outlive static destruction order.
    static SlabAllocator *instance = new SlabAllocator();
    return *instance;
}

std::int64_t SlabAllocator::sizeClass(std::size_t bytes) {
    const std::size_t size = roundedSize(bytes);
    return size > maxBlockBytes ? 0 : static_cast<std::int64_t>(size);
}

void *SlabAllocator::allocate(std::size_t bytes) {
    const std::size_t size = roundedSize(bytes);
    if (size > maxBlockBytes)
        return generalAllocate(size);

    std::unique_lock guard(lock_);
    // Map elements keep their address when other classes are added, so chunks can store a pointer
    // to this list.
    auto &list = classes_[static_cast<std::int64_t>(size)];
    for (Chunk *chunk : list) {
        if (!chunk->hasRoom())
            continue;
        // An empty chunk going back into use must leave the cache, or it would be entered twice
        // when it empties again.
        if (chunk->live == 0)
            removeFromCache(chunk);
        chunk->live += 1;
        std::int64_t index;
        if (chunk->freeHead >= 0) {
            index = chunk->freeHead;
            // The link to the next free block lies in the block itself, so unpoisoning has to come
            // before the read.
            SLAB_UNPOISON(chunk->base + index * chunk->blockBytes, chunk->blockBytes);
            std::int32_t next;
            std::memcpy(&next, chunk->base + index * chunk->blockBytes, sizeof next);
            chunk->freeHead = next;
        } else {
            index = chunk->bumpIndex++;
            SLAB_UNPOISON(chunk->base + index * chunk->blockBytes, chunk->blockBytes);
        }
        if (chunk->isFull() && list.front() == chunk && list.size() >= 2)
            moveToBack(chunk);
        liveBlocks_ += 1;
        return chunk->base + index * chunk->blockBytes;
    }

    std::byte *memory = takeChunkMemory();
    if (!memory) {
        guard.unlock();
        return generalAllocate(size);
    }
    auto *chunk = new Chunk();
    chunk->base = memory;
    chunk->blockBytes = static_cast<std::int64_t>(size);
    // The division drops a remainder: 48-byte blocks give 21845 per chunk with 16 bytes unused,
    // and 131072-byte blocks give 8.
    chunk->capacity = static_cast<std::int64_t>(chunkBytes / size);
    chunk->classList = &list;
    list.push_front(chunk);
    chunk->position = list.begin();
    chunkByBase_.emplace(reinterpret_cast<std::uintptr_t>(memory), chunk);
    chunkCount_ += 1;
    liveBlocks_ += 1;
    chunk->live = 1;
    chunk->bumpIndex = 1;
    SLAB_POISON(chunk->base + size, chunkBytes - size);
    return chunk->base;
}

void SlabAllocator::deallocate(void *pointer) {
    if (!pointer)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    Chunk *toFree = nullptr;
    std::size_t keep = 0;
    {
        std::lock_guard guard(lock_);
        // Each chunk fills its whole aligned range, so general-allocator memory can never mask to
        // a chunk's base.
        const auto found = chunkByBase_.find(address & ~std::uintptr_t(chunkBytes - 1));
        if (found == chunkByBase_.end()) {
            // Not slab memory: served by the general allocator.
        } else {
            Chunk *chunk = found->second;
            const auto offset =
                static_cast<std::int64_t>(address - reinterpret_cast<std::uintptr_t>(chunk->base));
            // With 48-byte blocks, offset 144 is block 3. The old list head is written into the
            // block before it is poisoned, and the block becomes the new head.
            const std::int64_t index = offset / chunk->blockBytes;
            const auto head = chunk->freeHead;
            std::memcpy(chunk->base + index * chunk->blockBytes, &head, sizeof head);
            SLAB_POISON(chunk->base + index * chunk->blockBytes, chunk->blockBytes);
            chunk->freeHead = static_cast<std::int32_t>(index);
            chunk->live -= 1;
            liveBlocks_ -= 1;
            if (chunk->live > 0) {
                if (chunk->classList->front() != chunk)
                    moveToFront(chunk);
                return;
            }
            // At most one empty chunk stays per class. Keeping that one spares a class that hovers
            // around a chunk boundary from releasing and fetching a chunk each time.
            const bool otherEmpty =
                std::any_of(chunk->classList->begin(), chunk->classList->end(),
                            [chunk](const Chunk *c) { return c != chunk && c->live == 0; });
            if (otherEmpty) {
                releaseChunkLocked(chunk);
                toFree = chunk;
            } else {
                // With no live block left the free list can be dropped whole. Both resets belong
                // together: bumping restarts at block 0 and would hand out blocks that were still
                // listed.
                chunk->freeHead = -1;
                chunk->bumpIndex = 0;
                moveToFront(chunk);
                chunk->cached = true;
                cachedEmpty_.push_back(chunk);
                if (cachedEmpty_.size() > maxCachedEmpty) {
                    Chunk *oldest = cachedEmpty_.front();
                    cachedEmpty_.erase(cachedEmpty_.begin());
                    oldest->cached = false;
                    if (oldest->live == 0) {
                        releaseChunkLocked(oldest);
                        toFree = oldest;
                    }
                }
            }
            if (!toFree)
                return;
            // Read under the lock, after the release has lowered the count: with 20 chunks left
            // the reserve may hold 20 ranges, with 3 left it may hold 8.
            keep = std::max<std::size_t>(minReservedChunks, static_cast<std::size_t>(chunkCount_));
        }
    }
    if (toFree) {
        // Runs outside lock_ so that unmapping does not hold up other threads; the chunk is
        // already out of the lists and the map, so none of them can reach it.
        freeChunkMemory(toFree, keep);
        delete toFree;
    } else {
        std::free(pointer);
    }
}

void SlabAllocator::moveToFront(Chunk *chunk) {
    chunk->classList->splice(chunk->classList->begin(), *chunk->classList, chunk->position);
}

void SlabAllocator::moveToBack(Chunk *chunk) {
    chunk->classList->splice(chunk->classList->end(), *chunk->classList, chunk->position);
}

void SlabAllocator::removeFromCache(Chunk *chunk) {
    if (!chunk->cached)
        return;
    chunk->cached = false;
    cachedEmpty_.erase(std::find(cachedEmpty_.begin(), cachedEmpty_.end(), chunk));
}

// Needs lock_ held and an empty chunk. The Chunk object and its memory stay for the caller to
// free. The class entry goes with its last chunk, after which the list pointer dangles.
void SlabAllocator::releaseChunkLocked(Chunk *chunk) {
    auto *list = chunk->classList;
    list->erase(chunk->position);
    if (list->empty())
        classes_.erase(chunk->blockBytes);
    chunkByBase_.erase(reinterpret_cast<std::uintptr_t>(chunk->base));
    removeFromCache(chunk);
    chunkCount_ -= 1;
}

std::byte *SlabAllocator::takeChunkMemory() {
    {
        std::lock_guard guard(reserveLock_);
        if (!reserve_.empty()) {
            std::byte *base = reserve_.back();
            reserve_.pop_back();
            return base;
        }
    }
    return mapChunk();
}

void SlabAllocator::freeChunkMemory(Chunk *chunk, std::size_t keep) {
    // The range may next carry blocks of another size or be unmapped, so old poisoning must not
    // linger.
    SLAB_UNPOISON(chunk->base, chunkBytes);
    std::vector<std::byte *> excess;
    {
        std::lock_guard guard(reserveLock_);
        reserve_.push_back(chunk->base);
        // The most recently released ranges stay: their pages are the likeliest to be resident.
        while (reserve_.size() > keep) {
            excess.push_back(reserve_.front());
            reserve_.erase(reserve_.begin());
        }
    }
    for (std::byte *base : excess)
        unmapChunk(base);
}

std::int64_t SlabAllocator::chunkCount() const {
    std::lock_guard guard(lock_);
    return chunkCount_;
}

std::int64_t SlabAllocator::liveBlocks() const {
    std::lock_guard guard(lock_);
    return liveBlocks_;
}

std::int64_t SlabAllocator::reservedCount() const {
    std::lock_guard guard(reserveLock_);
    return static_cast<std::int64_t>(reserve_.size());
}

std::int64_t SlabAllocator::cachedEmptyCount() const {
    std::lock_guard guard(lock_);
    return static_cast<std::int64_t>(cachedEmpty_.size());
}

std::vector<SlabAllocator::ChunkInfo> SlabAllocator::chunksOfClass(std::int64_t blockBytes) const {
    std::lock_guard guard(lock_);
    std::vector<ChunkInfo> out;
    // Expects the rounded block size, 112 for a request of 100; unlike operator[], find adds no
    // empty class.
    const auto it = classes_.find(blockBytes);
    if (it == classes_.end())
        return out;
    for (const Chunk *c : it->second)
        out.push_back(
            {reinterpret_cast<std::uintptr_t>(c->base), c->blockBytes, c->capacity, c->live});
    return out;
}

std::vector<std::uintptr_t> SlabAllocator::cachedEmptyBases() const {
    std::lock_guard guard(lock_);
    std::vector<std::uintptr_t> out;
    for (const Chunk *c : cachedEmpty_)
        out.push_back(reinterpret_cast<std::uintptr_t>(c->base));
    return out;
}

} // namespace pictavo::term
