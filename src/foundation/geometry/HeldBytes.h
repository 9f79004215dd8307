#pragma once

#include <cstddef>
#include <vector>

namespace pictavo {

// The bytes a working vector keeps reserved: what the union's per-thread memory counts before it
// decides to give its buffers back.
template <typename T> std::size_t bytesOf(const std::vector<T> &v) {
    return v.capacity() * sizeof(T);
}

} // namespace pictavo
