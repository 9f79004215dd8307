/*
 * Replaces the C allocation functions and operator new for the whole program, adding one to a
 * shared atomic counter per call before glibc's own `__libc_` function does the work. `free` is
 * not replaced, so memory must keep coming from glibc's heap. The counter only grows: a caller
 * reads `count()` before and after a stretch of code and takes the difference, which includes
 * other threads' calls.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void *__libc_memalign(std::size_t, std::size_t);
}

namespace {
// Initialised at compile time, so allocations made before main are counted too.
std::atomic<std::uint64_t> allocations{0};
void note() {
    allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

std::uint64_t allocation_counter::count() {
    return allocations.load(std::memory_order_relaxed);
}

extern "C" {
void *malloc(std::size_t n) {
    note();
    return __libc_malloc(n);
}
void *calloc(std::size_t a, std::size_t b) {
    note();
    return __libc_calloc(a, b);
}
void *realloc(void *p, std::size_t n) {
    note();
    return __libc_realloc(p, n);
}
void *aligned_alloc(std::size_t alignment, std::size_t n) {
    note();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void **out, std::size_t alignment, std::size_t n) {
    note();
    void *p = __libc_memalign(alignment, n);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}

// operator new goes through malloc in libstdc++, but count it directly in case it does not.
void *operator new(std::size_t n) {
    // Counted once, by the `malloc` above. Size 0 becomes 1, since `malloc(0)` may return null,
    // which would look like failure here.
    void *p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void *operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete[](void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept {
    std::free(p);
}
