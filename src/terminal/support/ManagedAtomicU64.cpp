/*
 * Draws render IDs from one function-local atomic counter and aborts the process if the counter
 * ever wraps to zero.
 */
#include "terminal/support/ManagedAtomicU64.h"

#include <cstdio>
#include <cstdlib>

namespace pictavo::term {

std::uint64_t RenderIDAllocator::next() {
    static ManagedAtomicU64 counter;
    const std::uint64_t id = counter.increment();
    if (id == 0) {
        std::fprintf(stderr, "RenderIDAllocator: render ID counter overflowed\n");
        std::abort();
    }
    return id;
}

} // namespace pictavo::term
