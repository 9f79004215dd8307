#include "terminal/view/DisplayCoordinator.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <thread>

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

namespace {

// Two terminals of one application on one main thread: the user types into `typed` while
// `flooding` shows bulk output.
class EchoPriorityTest : public ::testing::Test {
protected:
    std::shared_ptr<DisplayCoordinator> make(std::vector<std::uint64_t> &log) {
        return DisplayCoordinator::create({nullptr, [this, &log] { log.push_back(queue.now); }},
                                          queue, queue, priority);
    }
    // The flooding view's frames between `from` and `to`, its output arriving every millisecond.
    void flood(std::uint64_t to) {
        while (queue.now < to) {
            flooding->sliceParsed(false);
            queue.advanceTo(queue.now + ms);
        }
    }

    FakeMainQueue queue;
    EchoPriority priority;
    std::vector<std::uint64_t> typedUpdates, floodUpdates;
    std::shared_ptr<DisplayCoordinator> typed = make(typedUpdates);
    std::shared_ptr<DisplayCoordinator> flooding = make(floodUpdates);
};

} // namespace

TEST_F(EchoPriorityTest, AnAwaitedEchoHoldsTheOtherViewsFrameUntilItIsShown) {
    flooding->sliceParsed(false);
    queue.advanceTo(queue.now + 10 * ms);
    const std::uint64_t keyAt = queue.now;
    typed->noteUserInput();
    // The flooding view's frame falls due at 16.67 ms, while the echo is still on its way.
    queue.advanceTo(keyAt + 20 * ms);
    EXPECT_TRUE(floodUpdates.empty());
    EXPECT_TRUE(flooding->pendingDisplay());
    typed->sliceParsed(false);
    ASSERT_EQ(typedUpdates, std::vector<std::uint64_t>{keyAt + 20 * ms});
    queue.advanceTo(keyAt + 40 * ms);
    ASSERT_EQ(floodUpdates.size(), 1u);
    EXPECT_GT(floodUpdates[0], keyAt + 20 * ms);
    EXPECT_LE(floodUpdates[0], keyAt + 20 * ms + EchoPriority::echoRecheckNs);
}

// The other terminals' parsing goes on only once the echo is drawn, not while it is.
TEST_F(EchoPriorityTest, OtherTerminalsOutputStaysHeldWhileTheEchoIsDrawn) {
    std::optional<std::uint64_t> holdWhileDrawing;
    auto view = DisplayCoordinator::create(
        {nullptr, [&] { holdWhileDrawing = priority.outputHoldNs(flooding.get(), queue.now); }},
        queue, queue, priority);
    view->noteUserInput();
    queue.advanceTo(queue.now + 2 * ms);
    view->sliceParsed(false);
    ASSERT_TRUE(holdWhileDrawing.has_value()) << "the echo was not drawn at once";
    EXPECT_GT(*holdWhileDrawing, 0u) << "the other terminals parsed while the echo was drawn";
    // Drawn, the echo still has to reach the screen before the others go on.
    EXPECT_EQ(priority.outputHoldNs(flooding.get(), queue.now), EchoPriority::echoSettleNs);
    EXPECT_EQ(priority.outputHoldNs(flooding.get(), queue.now + EchoPriority::echoSettleNs), 0u);
}

TEST_F(EchoPriorityTest, AnEchoThatNeverComesHoldsNoFrameBeyondTheWait) {
    const std::uint64_t keyAt = queue.now;
    typed->noteUserInput();
    flooding->sliceParsed(false);
    queue.advanceTo(keyAt + 200 * ms);
    ASSERT_EQ(floodUpdates.size(), 1u);
    EXPECT_GE(floodUpdates[0], keyAt + EchoPriority::echoWaitNs);
    EXPECT_LE(floodUpdates[0], keyAt + EchoPriority::echoWaitNs + DisplayCoordinator::frameDelayNs);
}

TEST_F(EchoPriorityTest, WhileTheUserTypesElsewhereBulkFramesAreSpacedOut) {
    // Typing: a key every 40 ms for 400 ms, each echoed 1 ms later.
    const std::uint64_t start = queue.now;
    flood(start + 20 * ms); // one ordinary frame first
    for (int key = 0; key < 10; ++key) {
        typed->noteUserInput();
        flood(queue.now + ms);
        typed->sliceParsed(false);
        flood(queue.now + 39 * ms);
    }
    const std::size_t framesWhileTyping = floodUpdates.size();
    for (std::size_t i = 1; i < framesWhileTyping; ++i)
        EXPECT_GE(floodUpdates[i] - floodUpdates[i - 1], EchoPriority::typingFrameNs) << i;
    EXPECT_GE(framesWhileTyping, 4u);
    EXPECT_EQ(typedUpdates.size(), 10u);

    // The user stopped typing: the flooding view is back to one frame per frame interval.
    flood(queue.now + EchoPriority::typingWindowNs + 200 * ms);
    const std::uint64_t last = floodUpdates.back();
    const std::uint64_t before = floodUpdates[floodUpdates.size() - 2];
    EXPECT_LT(last - before, 2 * DisplayCoordinator::frameDelayNs);
}

TEST_F(EchoPriorityTest, BetweenKeysABulkFrameWaitsForThePauseAfterTheNextEcho) {
    const std::uint64_t start = queue.now;
    flood(start + 20 * ms); // one ordinary frame first
    ASSERT_EQ(floodUpdates.size(), 1u);
    // Keys 50 ms apart, each echoed 2 ms after it.
    std::vector<std::uint64_t> echoes;
    for (int key = 0; key < 6; ++key) {
        typed->noteUserInput();
        flood(queue.now + 2 * ms);
        typed->sliceParsed(false);
        echoes.push_back(queue.now);
        flood(queue.now + 48 * ms);
    }
    ASSERT_GE(floodUpdates.size(), 3u);
    for (std::size_t i = 1; i < floodUpdates.size(); ++i) {
        SCOPED_TRACE(i);
        const auto after = std::upper_bound(echoes.begin(), echoes.end(), floodUpdates[i]);
        ASSERT_NE(after, echoes.begin());
        EXPECT_LE(floodUpdates[i] - *(after - 1), EchoPriority::afterEchoNs);
        EXPECT_GE(floodUpdates[i] - floodUpdates[i - 1], EchoPriority::typingFrameNs);
    }
    // Typing stopped: the frame held for the next echo is drawn once the typing window ends.
    const std::size_t frames = floodUpdates.size();
    const std::uint64_t lastKey = echoes.back() - 2 * ms;
    flood(lastKey + EchoPriority::typingWindowNs + 20 * ms);
    ASSERT_GT(floodUpdates.size(), frames);
    EXPECT_LE(floodUpdates[frames], lastKey + EchoPriority::typingWindowNs + 2 * ms);
}

TEST_F(EchoPriorityTest, KeysNeverEchoedHoldNoBulkFrameBeyondTheLongestHold) {
    // A key held down in a program that echoes nothing: a key every 30 ms for 2 s.
    const std::uint64_t start = queue.now;
    while (queue.now < start + 2000 * ms) {
        typed->noteUserInput();
        flood(queue.now + 30 * ms);
    }
    ASSERT_GE(floodUpdates.size(), 2u);
    for (std::size_t i = 1; i < floodUpdates.size(); ++i)
        EXPECT_LE(floodUpdates[i] - floodUpdates[i - 1],
                  EchoPriority::longestHoldNs + DisplayCoordinator::frameDelayNs + ms)
            << i;
    EXPECT_LE(floodUpdates.front() - start,
              EchoPriority::longestHoldNs + DisplayCoordinator::frameDelayNs + ms);
}

TEST_F(EchoPriorityTest, TheTypedViewsOwnFramesAndAClosedViewHoldNothing) {
    const std::uint64_t keyAt = queue.now;
    typed->noteUserInput();
    typed->queuePendingDisplay();
    queue.advanceTo(keyAt + 100 * ms);
    EXPECT_EQ(typedUpdates, std::vector<std::uint64_t>{keyAt + DisplayCoordinator::frameDelayNs});

    // A view closed while its echo is awaited.
    typed->noteUserInput();
    typed.reset();
    const std::uint64_t slice = queue.now;
    flooding->sliceParsed(false);
    queue.advanceTo(slice + 100 * ms);
    EXPECT_EQ(floodUpdates, std::vector<std::uint64_t>{slice + DisplayCoordinator::frameDelayNs});
}

TEST(EchoPriorityOutput, AwaitedEchoesAndTypingHoldTheOtherTerminalsOutput) {
    const int typed = 0, other = 0;
    constexpr std::uint64_t settle = EchoPriority::echoSettleNs;
    struct Case {
        const char *name;
        std::uint64_t sinceKey;
        // When the echo was shown, counted back from the question; none while it is awaited.
        std::optional<std::uint64_t> sinceEcho;
        const void *asker;
        std::uint64_t hold;
    };
    constexpr std::uint64_t pause = EchoPriority::typingReadNs;
    const Case cases[] = {
        {"just after the key", 0, std::nullopt, &other, EchoPriority::echoWaitNs},
        {"10 ms after it", 10 * ms, std::nullopt, &other, EchoPriority::echoWaitNs - 10 * ms},
        {"the echo has just been shown", 10 * ms, 0, &other, settle},
        {"the display server still puts it on the screen", 10 * ms, settle / 2, &other,
         settle - settle / 2},
        {"the echo is on the screen: the others' pause begins", 10 * ms, settle, &other, 0},
        {"the end of that pause", 10 * ms + pause, settle + pause - 1, &other, 0},
        {"the user types on after the pause", 20 * ms, settle + pause, &other,
         EchoPriority::typingWindowNs - 20 * ms},
        {"the user stopped typing", EchoPriority::typingWindowNs, 100 * ms, &other, 0},
        {"an echo shown after the wait still reaches the screen first",
         EchoPriority::echoWaitNs + 5 * ms, 0, &other, settle},
        {"an echo never shown: the wait is over", EchoPriority::echoWaitNs, std::nullopt, &other,
         0},
        {"the typed terminal's own output", 0, std::nullopt, &typed, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EchoPriority priority;
        const std::uint64_t keyAt = 1000 * ms;
        const std::uint64_t askedAt = keyAt + c.sinceKey;
        priority.noteInput(&typed, keyAt);
        if (c.sinceEcho)
            priority.noteDisplayed(&typed, askedAt - *c.sinceEcho);
        EXPECT_EQ(priority.outputHoldNs(c.asker, askedAt), c.hold);
    }
    EchoPriority none;
    EXPECT_EQ(none.outputHoldNs(&other, 1000 * ms), 0u);
}

TEST(EchoPriorityOutput, TheTerminalTypedIntoLastIsHeldByNoneTypedIntoBefore) {
    const int first = 0, second = 0, idle = 0;
    for (const bool firstEchoShown : {false, true}) {
        SCOPED_TRACE(firstEchoShown ? "the first echo is shown" : "the first echo is awaited");
        EchoPriority priority;
        const std::uint64_t keyAt = 1000 * ms;
        priority.noteInput(&first, keyAt);
        if (firstEchoShown)
            priority.noteDisplayed(&first, keyAt + 1 * ms);
        // The user moves on to the second terminal: its echo must not wait for the first's
        // terminal, which still holds the terminal left idle.
        priority.noteInput(&second, keyAt + 20 * ms);
        EXPECT_EQ(priority.outputHoldNs(&second, keyAt + 21 * ms), 0u);
        EXPECT_GT(priority.outputHoldNs(&idle, keyAt + 21 * ms), 0u);
        // The first terminal gives way to the second's echo.
        EXPECT_GT(priority.outputHoldNs(&first, keyAt + 21 * ms), 0u);
    }
}

namespace {

// A clock the test moves while a parser thread waits.
class SteppedClock final : public MonotonicClock {
public:
    std::uint64_t nowNs() const override {
        ++reads;
        return now.load();
    }
    std::atomic<std::uint64_t> now{1000 * ms};
    mutable std::atomic<int> reads{0};
};

} // namespace

TEST(EchoPriorityOutput, AWaitingReaderGoesOnWhenTheEchoIsShownOrItsTerminalCloses) {
    const struct {
        const char *name;
        void (*release)(EchoPriority &, const void *typed, std::uint64_t now);
    } cases[] = {
        {"the echo is shown",
         [](EchoPriority &p, const void *typed, std::uint64_t now) {
             p.noteDisplayed(typed, now - EchoPriority::echoSettleNs);
         }},
        {"the typed terminal closes",
         [](EchoPriority &p, const void *typed, std::uint64_t) { p.forget(typed); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EchoPriority priority;
        SteppedClock clock;
        const int typed = 0, flooding = 0;
        priority.noteInput(&typed, clock.nowNs());
        std::atomic<bool> released{false}, returned{false}, returnedBeforeRelease{false};
        std::thread reader([&] {
            // The clock stands still: only the release can end this wait (an echo is told as
            // shown long enough ago for the display server to have put it on the screen).
            priority.waitForOtherEchoes(&flooding, clock);
            returnedBeforeRelease = !released.load();
            returned = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(returned.load());
        released = true;
        c.release(priority, &typed, clock.nowNs());
        reader.join();
        EXPECT_FALSE(returnedBeforeRelease.load());
    }
}

TEST(EchoPriorityOutput, KeysThatAreNeverEchoedHoldTheOutputAtMostTheWait) {
    EchoPriority priority;
    SteppedClock clock;
    const int typed = 0, flooding = 0;
    const std::uint64_t start = clock.nowNs();
    priority.noteInput(&typed, start);
    std::atomic<std::uint64_t> returnedAt{0};
    std::thread parser([&] {
        priority.waitForOtherEchoes(&flooding, clock);
        returnedAt = clock.nowNs();
    });
    // The wait has started (it read the clock when it began and when it first looked).
    while (clock.reads.load() < 3)
        std::this_thread::yield();
    // A key held down: a new key every 30 ms, none echoed.
    clock.now = start + 30 * ms;
    priority.noteInput(&typed, clock.nowNs());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(returnedAt.load(), 0u);
    clock.now = start + EchoPriority::echoWaitNs;
    parser.join();
    EXPECT_EQ(returnedAt.load(), start + EchoPriority::echoWaitNs);
    EXPECT_GT(priority.outputHoldNs(&flooding, clock.nowNs()), 0u);
}
