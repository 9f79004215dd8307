#pragma once

#include <cstddef>
#include <vector>

namespace pictavo {

// A working array that lives on in its thread between calls, so that laying out text writes into
// memory the last text warmed instead of a fresh allocation per line. `Tag` tells the arrays of
// one element type apart. One user at a time per thread: the functions that take one do not
// call each other while it is held. An array grown past `keptElements` by an unusually long
// text is handed back when its user is done.
template <typename T, typename Tag, std::size_t keptElements = std::size_t(1) << 16>
class ScratchVector {
public:
    ScratchVector() : v_(storage()) {}
    ~ScratchVector() {
        if (v_.capacity() > keptElements)
            std::vector<T>().swap(v_);
    }
    ScratchVector(const ScratchVector &) = delete;
    ScratchVector &operator=(const ScratchVector &) = delete;

    std::vector<T> &operator*() { return v_; }
    std::vector<T> *operator->() { return &v_; }

private:
    static std::vector<T> &storage() {
        thread_local std::vector<T> kept;
        return kept;
    }
    std::vector<T> &v_;
};

} // namespace pictavo
