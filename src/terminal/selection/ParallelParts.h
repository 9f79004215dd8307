#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace pictavo::term {

// Runs `work(0)` … `work(parts - 1)`: part 0 on the calling thread, the others on threads of
// their own (a part whose thread cannot be started runs on the calling thread too), and returns
// once every part has.
template <typename F> void runParts(std::size_t parts, F &&work) {
    std::vector<std::thread> workers;
    std::vector<std::size_t> here{0};
    for (std::size_t part = 1; part < parts; ++part) {
        try {
            workers.emplace_back(work, part);
        } catch (const std::system_error &) {
            here.push_back(part);
        }
    }
    for (std::size_t part : here)
        work(part);
    for (std::thread &t : workers)
        t.join();
}

} // namespace pictavo::term
