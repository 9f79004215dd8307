#pragma once

#include <cstddef>

// Tracks the bytes the process holds on the heap (the C allocation functions, and operator new
// through them),
// so that a benchmark can report the peak a call reaches above what was held before it.
namespace heap_peak {

// Starts a new measurement: the peak is reset to what is held now.
void reset();

// The most bytes held at once since reset(), less what was held at reset().
std::size_t sinceReset();

} // namespace heap_peak
