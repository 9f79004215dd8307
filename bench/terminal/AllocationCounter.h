#pragma once

#include <cstdint>

// Counts every heap allocation of the process (operator new and the C allocation functions), so
// that a benchmark can show that its steady state allocates nothing.
namespace allocation_counter {
std::uint64_t count();
}
