#include "platform/PagePopulate.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace pictavo::PagePopulate {

namespace {

// Four threads each take a quarter: one alone needs about as long as a window takes from its
// show to its first paint (some 7 ms for 1632x1020 here), and the first frame then catches it up.
constexpr int workers = 4;

// What the workers share: the last one to end tells the outcome.
struct Outcome {
    std::promise<bool> done;
    std::atomic<int> left{workers};
    std::atomic<bool> ok{true};
    void finish(bool populated) {
        if (!populated)
            ok = false;
        if (--left == 0)
            done.set_value(ok);
    }
};

} // namespace

bool populate(const void *begin, std::size_t bytes) {
    if (!begin || bytes == 0)
        return false;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(begin) & ~(page - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(begin) + bytes;
    // The kernel faults the pages in as a write would and leaves what they hold: the main thread
    // may be painting into them already. In steps: each call holds the process's memory map for
    // reading, and the main thread mapping memory meanwhile waits for a step, not for all.
    const std::uintptr_t step = 64 * page;
    for (std::uintptr_t at = from; at < to; at += step)
        if (madvise(reinterpret_cast<void *>(at), std::min(step, to - at), MADV_POPULATE_WRITE) !=
            0)
            return false;
    return true;
}

std::shared_future<bool> inBackground(const void *begin, std::size_t bytes) {
    auto outcome = std::make_shared<Outcome>();
    std::shared_future<bool> result = outcome->done.get_future().share();
    // Threads of their own: the shared pools are busy with the start's warm-ups, and this has to
    // end before the first paint. Each thread's stack is mapped as it is made, and a mapping
    // waits for every populating step under way: the workers begin only once all are made, or
    // the caller (a window's show, on the main thread) would wait for the first worker's steps
    // to make the next one.
    std::promise<void> allMade;
    std::shared_future<void> go = allMade.get_future().share();
    const auto *bits = static_cast<const unsigned char *>(begin);
    const std::size_t piece = (bytes + workers - 1) / workers;
    for (int i = 0; i < workers; ++i) {
        const std::size_t at = std::min(bytes, i * piece);
        const std::size_t length = std::min(piece, bytes - at);
        std::thread([outcome, go, begin = bits + at, length] {
            go.wait();
            outcome->finish(length == 0 || populate(begin, length));
        }).detach();
    }
    allMade.set_value();
    return result;
}

} // namespace pictavo::PagePopulate
