#include "terminal/view/DisplayCoordinator.h"

#include <gtest/gtest.h>
#include <map>

using namespace pictavo::term;

namespace {

constexpr std::uint64_t ms = 1'000'000;

// A main queue on a fake clock: tasks run when the test advances time past them.
class FakeMainQueue final : public MonotonicClock, public MainQueue {
public:
    std::uint64_t nowNs() const override { return now; }
    bool isMainThread() const override { return onMain; }
    void post(std::function<void()> work) override { postAfter(0, std::move(work)); }
    void postAfter(std::uint64_t delayNs, std::function<void()> work) override {
        tasks.emplace(now + delayNs, std::move(work));
    }
    void advanceTo(std::uint64_t t) {
        while (!tasks.empty() && tasks.begin()->first <= t) {
            auto node = tasks.extract(tasks.begin());
            now = node.key();
            node.mapped()();
        }
        now = t;
    }

    std::uint64_t now = 1000 * ms;
    bool onMain = true;
    std::multimap<std::uint64_t, std::function<void()>> tasks;
};

class DisplayCoordinatorTest : public ::testing::Test {
protected:
    DisplayCoordinatorTest() {
        coordinator = DisplayCoordinator::create(
            {[this] { return synchronized; }, [this] { updates.push_back(queue.now); }}, queue,
            queue);
    }

    FakeMainQueue queue;
    bool synchronized = false;
    std::vector<std::uint64_t> updates;
    std::shared_ptr<DisplayCoordinator> coordinator;
};

} // namespace

TEST_F(DisplayCoordinatorTest, BulkSlicesCoalesceIntoOneUpdatePerFrame) {
    const std::uint64_t start = queue.now;
    coordinator->sliceParsed(false);
    queue.advanceTo(start + 5 * ms);
    coordinator->sliceParsed(false);
    EXPECT_TRUE(coordinator->pendingDisplay());
    queue.advanceTo(start + 100 * ms);
    EXPECT_EQ(updates, std::vector<std::uint64_t>{start + DisplayCoordinator::frameDelayNs});
    EXPECT_FALSE(coordinator->pendingDisplay());
}

TEST_F(DisplayCoordinatorTest, EchoWithinTheInputWindowIsShownAtOnce) {
    struct Case {
        std::uint64_t afterInput;
        bool immediate;
    };
    const Case cases[] = {{0, true}, {100 * ms, true}, {150 * ms, true}, {200 * ms, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.afterInput);
        updates.clear();
        coordinator->noteUserInput();
        queue.advanceTo(queue.now + c.afterInput);
        const std::uint64_t parsedAt = queue.now;
        coordinator->sliceParsed(false);
        EXPECT_EQ(updates.size(), c.immediate ? 1u : 0u);
        queue.advanceTo(queue.now + 50 * ms);
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0], c.immediate ? parsedAt : parsedAt + DisplayCoordinator::frameDelayNs);
    }
}

TEST_F(DisplayCoordinatorTest, SynchronizedOutputHoldsTheFrame) {
    coordinator->noteUserInput();
    synchronized = true;
    coordinator->sliceParsed(true);
    coordinator->sliceParsed(true);
    queue.advanceTo(queue.now + 100 * ms);
    EXPECT_TRUE(updates.empty());
    EXPECT_FALSE(coordinator->pendingDisplay());

    synchronized = false;
    coordinator->sliceParsed(false);
    queue.advanceTo(queue.now + 100 * ms);
    EXPECT_EQ(updates.size(), 1u);
}

TEST_F(DisplayCoordinatorTest, OffMainRequestsPostOnceAndDropWhenTheViewIsGone) {
    queue.onMain = false;
    coordinator->displayImmediately();
    coordinator->displayImmediately();
    EXPECT_EQ(queue.tasks.size(), 1u);
    queue.advanceTo(queue.now);
    EXPECT_EQ(updates.size(), 1u);

    coordinator->displayImmediately();
    coordinator.reset();
    queue.advanceTo(queue.now + ms);
    EXPECT_EQ(updates.size(), 1u);
}
