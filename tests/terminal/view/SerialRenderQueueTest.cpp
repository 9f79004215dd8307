/*
 * Checks that posted jobs run in order on one thread other than the caller's, and that destroying
 * the queue waits for them.
 */
#include "terminal/view/gpu/SerialRenderQueue.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace pictavo::term;

namespace {

TEST(SerialRenderQueue, RunsJobsInOrderOnItsOwnThreadAndFinishesThemBeforeJoining) {
    // Needs no lock: a single worker writes both vectors, and they are read only after the queue
    // is gone. They are declared outside its block so that they outlive the jobs.
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    {
        SerialRenderQueue queue("terminal-render");
        for (int i = 0; i < 200; ++i)
            queue.post([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
    } // destruction waits for the posted jobs
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[std::size_t(i)], i);
    for (const auto id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

} // namespace
