#pragma once

#include <cstddef>
#include <new>
#include <sys/mman.h>

namespace pictavo {

// An allocator whose blocks are mapped straight from the kernel and unmapped when freed, for
// buffers that may grow to many megabytes and then go away (pending request bytes). The heap
// would keep such blocks after they are freed, so a burst of large requests would leave the
// process that much bigger for good.
template <class T> struct MappedAllocator {
    using value_type = T;
    MappedAllocator() = default;
    template <class U> MappedAllocator(const MappedAllocator<U> &) {}

    T *allocate(std::size_t n) {
        void *p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t n) { ::munmap(p, n * sizeof(T)); }

    template <class U> bool operator==(const MappedAllocator<U> &) const { return true; }
};

} // namespace pictavo
