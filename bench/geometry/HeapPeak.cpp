/*
 * Replaces the C allocation functions with wrappers that forward to glibc's __libc_ entry points
 * and keep a running total of held heap bytes and its peak. reset() makes the current total the
 * baseline; sinceReset() returns the peak's rise above it.
 */
#include "HeapPeak.h"

// operator new and delete in libstdc++ go through malloc and free, so these see them too.
#include <atomic>
#include <cstdlib>
#include <malloc.h>

extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void *__libc_memalign(std::size_t, std::size_t);
void __libc_free(void *);
}

namespace {

std::atomic<std::size_t> held{0}, peak{0}, base{0};

void grew(void *p) {
    if (!p)
        return;
    // fetch_add returns the total before the addition, so the size is added again: 1000 held plus
    // 24 usable bytes gives 1024.
    const std::size_t now =
        held.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so a higher peak from another thread ends the loop.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void shrank(void *p) {
    if (p)
        held.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}

} // namespace

void heap_peak::reset() {
    base = held.load();
    peak = base.load();
}

std::size_t heap_peak::sinceReset() {
    return peak.load() - base.load();
}

extern "C" {
void *malloc(std::size_t n) {
    void *p = __libc_malloc(n);
    grew(p);
    return p;
}
void *calloc(std::size_t a, std::size_t b) {
    void *p = __libc_calloc(a, b);
    grew(p);
    return p;
}
void *realloc(void *old, std::size_t n) {
    // The old size must be read before the call, which may free the block.
    shrank(old);
    void *p = __libc_realloc(old, n);
    grew(p);
    return p;
}
void *aligned_alloc(std::size_t alignment, std::size_t n) {
    void *p = __libc_memalign(alignment, n);
    grew(p);
    return p;
}
int posix_memalign(void **out, std::size_t alignment, std::size_t n) {
    void *p = __libc_memalign(alignment, n);
    if (!p)
        return 12; // ENOMEM
    grew(p);
    *out = p;
    return 0;
}
void free(void *p) {
    shrank(p);
    __libc_free(p);
}
}
