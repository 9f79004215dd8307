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
// One process-wide instance, `shared()`, serves all terminals; separate instances exist for
// tests. Thread-safe.
class SlabAllocator {
public:
    static constexpr std::size_t chunkBytes = 0x100000;
    static constexpr std::size_t maxBlockBytes = 0x20000;
    static constexpr std::size_t maxCachedEmpty = 8;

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
    static void freeChunkMemory(Chunk *chunk);

    mutable std::mutex lock_;
    std::unordered_map<std::int64_t, std::list<Chunk *>> classes_;
    std::unordered_map<std::uintptr_t, Chunk *> chunkByBase_;
    std::vector<Chunk *> cachedEmpty_;
    std::int64_t chunkCount_ = 0;
    std::int64_t liveBlocks_ = 0;
};

} // namespace pictavo::term
