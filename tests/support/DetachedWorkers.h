#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace pictavo::test {

// Runs work on detached threads of its own, counting those still running, so that a test can
// wait until every worker is done.
class DetachedWorkers {
public:
    void run(std::function<void()> work) {
        ++running_;
        std::thread([this, work = std::move(work)] {
            work();
            --running_;
        }).detach();
    }
    int running() const { return running_; }

private:
    std::atomic<int> running_{0};
};

} // namespace pictavo::test
