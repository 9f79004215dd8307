#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>

namespace pictavo {

// Reserves `bytes` in `out` (a std::vector, std::string or QByteArray), asking for transparent
// huge pages when that is much: tens of megabytes written into fresh memory would otherwise cost
// a fault for every 4 KiB page (tens of microseconds each on a virtual machine). Only buffers of
// 32 MiB and more are advised: the allocator gives them a mapping of their own, so the advice
// ends with the buffer.
template <class Out> void reserveLarge(Out &out, std::size_t bytes) {
    out.reserve(static_cast<decltype(out.size())>(bytes));
    constexpr std::size_t kHugePage = 2u << 20;
    if (bytes < (32u << 20))
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(out.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last > first) // advice only: without huge pages the buffer works all the same
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

} // namespace pictavo
