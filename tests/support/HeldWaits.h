#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pictavo::test {

// Stands in for the timer behind a layer's `later(ms, step)` hook: every wait is held with the
// delay it asked for and runs only when the test ends it, so a check sees the exact delays and
// what happens after each instead of timing them on a busy machine. Ending a wait first notes
// "after N ms" in the test's timeline, beside whatever the test's other fakes note there.
class HeldWaits {
public:
    explicit HeldWaits(std::vector<std::string> &timeline) : timeline_(timeline) {}

    void hold(int ms, std::function<void()> step) { held_.emplace_back(ms, std::move(step)); }

    // Ends the oldest held wait; false when none is held.
    bool runNext() {
        if (held_.empty())
            return false;
        auto [ms, step] = std::move(held_.front());
        held_.pop_front();
        timeline_.push_back("after " + std::to_string(ms) + " ms");
        step();
        return true;
    }

    // Ends waits, and those they start, until none is held.
    void runAll() {
        while (runNext()) {
        }
    }

    void clear() { held_.clear(); }

private:
    std::vector<std::string> &timeline_;
    std::deque<std::pair<int, std::function<void()>>> held_;
};

} // namespace pictavo::test
