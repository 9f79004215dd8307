#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace pictavo::term {

// Serves the cell arrays of buffer lines from 1 MiB chunks, each carved into equal blocks of one
// size class, so that creating, resizing and recycling lines is a free-list pop or a bump under
// a short lock instead of a trip to the general allocator. Requests above 128 KiB, and any
// request made when the system refuses a new chunk, go to the general allocator.
//
// Chunk memory comes from the system directly. A released chunk's memory is kept for the next
// chunk of any class, as long as the reserve holds no more chunks than are in use (and at least
// `minReservedChunks`); beyond that it goes back to the system. A resize that drops thousands of
// lines and makes as many again (a reflow to a narrower width and back) thus reuses pages
// instead of mapping and faulting in fresh ones, which cost several times the reflow itself;
// once the lines are gone for good (a closed terminal), so is the reserve.
//
// One process-wide instance, `shared()`, serves all terminals; separate instances exist for
// tests. Thread-safe.
class SlabAllocator {
public:
    static constexpr std::size_t chunkBytes = 0x100000;
    static constexpr std::size_t maxBlockBytes = 0x20000;
    static constexpr std::size_t maxCachedEmpty = 8;
    static constexpr std::size_t minReservedChunks = 8;

    SlabAllocator();
    ~SlabAllocator();
    SlabAllocator(const SlabAllocator &) = delete;
    SlabAllocator &operator=(const SlabAllocator &) = delete;

    static SlabAllocator &shared();

    // At least `bytes` bytes aligned to 16. Never fails (the general allocator steps in).
    void *allocate(std::size_t bytes);
    // Returns memory from `allocate`, whichever way it was served. Null is ignored.
    void deallocate(void *pointer);

    // Introspection (each takes the lock).
    struct ChunkInfo {
        std::uintptr_t base = 0;
        std::int64_t blockBytes = 0;
        std::int64_t capacity = 0;
        std::int64_t live = 0;
    };
    std::int64_t chunkCount() const;
    std::int64_t liveBlocks() const;
    std::int64_t cachedEmptyCount() const;
    // Address ranges of released chunks kept for the next chunks.
    std::int64_t reservedCount() const;
    // The chunks of one size class in search order.
    std::vector<ChunkInfo> chunksOfClass(std::int64_t blockBytes) const;
    // Bases of the cached empty chunks, oldest first.
    std::vector<std::uintptr_t> cachedEmptyBases() const;
    // The block size of the class that serves a request of `bytes` (0 above the largest class).
    static std::int64_t sizeClass(std::size_t bytes);

private:
    struct Chunk {
        std::byte *base = nullptr;
        std::int64_t blockBytes = 0;
        std::int64_t capacity = 0;
        std::int64_t bumpIndex = 0;
        // Freed blocks form a last-in first-out list threaded through the blocks themselves:
        // each holds the index of the next free block (-1 ends the list).
        std::int32_t freeHead = -1;
        std::int64_t live = 0;
        std::list<Chunk *> *classList = nullptr;
        std::list<Chunk *>::iterator position;
        bool cached = false;

        bool hasRoom() const { return freeHead >= 0 || bumpIndex < capacity; }
        bool isFull() const { return freeHead < 0 && bumpIndex == capacity; }
    };

    void moveToFront(Chunk *chunk);
    void moveToBack(Chunk *chunk);
    void removeFromCache(Chunk *chunk);
    void releaseChunkLocked(Chunk *chunk);
    // 1 MiB aligned to 1 MiB: a reserved range, else fresh from the system; null when refused.
    std::byte *takeChunkMemory();
    // Into the reserve, which then keeps at most `keep` ranges; the rest goes to the system.
    void freeChunkMemory(Chunk *chunk, std::size_t keep);

    mutable std::mutex lock_;
    std::unordered_map<std::int64_t, std::list<Chunk *>> classes_;
    std::unordered_map<std::uintptr_t, Chunk *> chunkByBase_;
    std::vector<Chunk *> cachedEmpty_;
    // Taken after `lock_` when both are held.
    mutable std::mutex reserveLock_;
    std::vector<std::byte *> reserve_;
    std::int64_t chunkCount_ = 0;
    std::int64_t liveBlocks_ = 0;
};

} // namespace pictavo::term
