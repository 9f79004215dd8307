#pragma once

#include <atomic>
#include <cstdint>

namespace pictavo::term {

// An unsigned 64-bit value whose every read, write, increment and exchange is atomic by itself
// (operations on two instances are not atomic together). Used for render IDs, damage counters,
// the host lock's owner and view flags read from the render thread.
class ManagedAtomicU64 {
public:
    ManagedAtomicU64() = default;
    explicit ManagedAtomicU64(std::uint64_t v) : value_(v) {}
    ManagedAtomicU64(const ManagedAtomicU64 &) = delete;
    ManagedAtomicU64 &operator=(const ManagedAtomicU64 &) = delete;

    std::uint64_t load() const { return value_.load(std::memory_order_acquire); }
    void store(std::uint64_t v) { value_.store(v, std::memory_order_release); }
    // Adds one and returns the new value.
    std::uint64_t increment() { return value_.fetch_add(1, std::memory_order_acq_rel) + 1; }
    // Stores `v` and returns the previous value.
    std::uint64_t exchange(std::uint64_t v) {
        return value_.exchange(v, std::memory_order_acq_rel);
    }

private:
    std::atomic<std::uint64_t> value_{0};
};

// The process-wide source of line render IDs: 1 for the first line, never reused.
class RenderIDAllocator {
public:
    static std::uint64_t next();
};

} // namespace pictavo::term
