/*
 * Checks that the hub calls its subscribers from one ticker thread, runs only while somebody is
 * subscribed, and can start again after stopping. The callbacks count ticks on that thread while
 * the test thread polls the counts, which is why the counts are atomic.
 */
#include "terminal/view/gpu/DisplayLinkHub.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace pictavo::term;
using namespace std::chrono_literals;

namespace {

// Waits up to two seconds for `condition`.
template <typename F> bool eventually(F &&condition) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    // One last look, so that a condition which came true during the final sleep still counts.
    return condition();
}

TEST(DisplayLinkHub, OneTickerFeedsEverySubscriberUntilTheLastLeaves) {
    DisplayLinkHub hub(2ms);
    EXPECT_FALSE(hub.running());
    std::atomic<int> a{0}, b{0}, replaced{0};
    std::atomic<std::thread::id> threadA, threadB;
    int keyA = 0, keyB = 0;
    hub.subscribe(&keyA, [&] { ++replaced; });
    // The same key again: this callback takes the place of the one above instead of joining it.
    hub.subscribe(&keyA, [&] { threadA = std::this_thread::get_id(), ++a; });
    hub.subscribe(&keyB, [&] { threadB = std::this_thread::get_id(), ++b; });
    EXPECT_TRUE(hub.running());
    ASSERT_TRUE(eventually([&] { return a >= 3 && b >= 3; }));
    EXPECT_EQ(threadA.load(), threadB.load());
    EXPECT_NE(threadA.load(), std::this_thread::get_id());
    const int replacedSoFar = replaced;

    hub.unsubscribe(&keyA);
    EXPECT_TRUE(hub.running());
    const int aAfter = a;
    ASSERT_TRUE(eventually([&] { return b >= aAfter + 5; }));
    EXPECT_LE(a, aAfter + 1); // at most a tick already under way
    hub.unsubscribe(&keyB);
    EXPECT_FALSE(hub.running());
    // No allowance for a late tick here: over the next 20 ms, ten periods, the count must not move
    // at all.
    const int bStopped = b;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(b, bStopped);
    EXPECT_LE(replaced, replacedSoFar + 1);
}

TEST(DisplayLinkHub, ACallbackMayUnsubscribeItselfAndTheHubStartsAgainLater) {
    DisplayLinkHub hub(1ms);
    std::atomic<int> ticks{0};
    int key = 0;
    hub.subscribe(&key, [&] {
        // Exactly one call sees 3, so the callback unsubscribes once; a fourth tick would break
        // the check below.
        if (++ticks == 3)
            hub.unsubscribe(&key); // on the ticker thread, with the ticker stopping
    });
    ASSERT_TRUE(eventually([&] { return !hub.running(); }));
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ticks, 3);

    std::atomic<int> again{0};
    hub.subscribe(&key, [&] { ++again; });
    EXPECT_TRUE(eventually([&] { return again >= 2; }));
}

} // namespace
