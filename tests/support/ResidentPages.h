#pragma once

// How many pages of a range are in memory, for tests of code that populates pages ahead.
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace pictavo::test {

inline std::size_t pageBytes() {
    return std::size_t(sysconf(_SC_PAGESIZE));
}

// The pages of [begin, begin + bytes) that are in memory, by mincore.
inline std::size_t residentPages(const void *begin, std::size_t bytes) {
    const std::size_t page = pageBytes();
    const auto from = reinterpret_cast<std::uintptr_t>(begin) & ~(page - 1);
    const std::size_t length = reinterpret_cast<std::uintptr_t>(begin) + bytes - from;
    std::vector<unsigned char> in((length + page - 1) / page);
    if (mincore(reinterpret_cast<void *>(from), length, in.data()) != 0)
        return 0;
    std::size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

} // namespace pictavo::test
