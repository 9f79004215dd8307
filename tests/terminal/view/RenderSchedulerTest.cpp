/*
 * Drives a RenderScheduler with a fake clock and a fake render queue, and checks when ticks and
 * kicks queue a frame, when they are skipped, and what the counters and the trace hold afterwards.
 * A test raises damage with bump, calls tick or kick, which may put a job in the harness queue,
 * then runs the queue, which may call the frame body. Submitted frames stay active until
 * frameCompleted is called.
 */
#include "terminal/view/gpu/RenderScheduler.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// A scheduler on a hand-driven clock whose render queue runs only when the test says so.
struct Harness {
    explicit Harness(bool kickEnabled = true) {
        // The callbacks hold the address of this harness, so it must stay where it was built: the
        // scheduler of a copy would still use the first one's queue and clock.
        scheduler = RenderScheduler::create(
            [this](std::function<void()> job) { queue.push_back(std::move(job)); },
            [this] { return now; }, kickEnabled);
        scheduler->setFrameBody([this] {
            ++bodies;
            damage->lastSubmitted.store(damage->seq.load()); // the capture took the damage
            // Runs after the damage was taken, so a bump made here counts as new damage.
            if (onBody)
                onBody();
            return submit;
        });
    }
    // Also runs jobs that a running job adds, so one call can draw several frames. Each job is
    // moved out and erased before it runs, because it may push to the vector and move the
    // elements.
    void runQueue() {
        while (!queue.empty()) {
            auto job = std::move(queue.front());
            queue.erase(queue.begin());
            job();
        }
    }
    bool traced(const std::string &event) const {
        for (const auto &e : scheduler->traceDump())
            if (e.event == event)
                return true;
        return false;
    }

    std::uint64_t now = 1'000'000'000;
    std::vector<std::function<void()>> queue;
    std::shared_ptr<RenderDamage> damage = std::make_shared<RenderDamage>();
    std::shared_ptr<RenderScheduler> scheduler;
    std::function<void()> onBody;
    // What the frame body returns. With false the frame counts as notSubmitted and takes up no
    // place among the frames in flight.
    bool submit = false;
    int bodies = 0;
};

TEST(RenderScheduler, AThirdKickWithinEightMillisecondsIsThrottled) {
    Harness h;
    const std::uint64_t ms = 1'000'000;
    const std::pair<std::uint64_t, bool> kicks[] = {
        {0, true},          {1 * ms, true}, {2 * ms, false}, // third within 8 ms of the first
        {8 * ms, false},    // the first is exactly 8 ms old: still in
        {8 * ms + 1, true}, // now it has left the window
    };
    const std::uint64_t start = h.now;
    int started = 0;
    for (const auto &[at, starts] : kicks) {
        h.now = start + at;
        h.damage->bump("output");
        h.scheduler->kick(h.damage, "output");
        // The queue is emptied after each step, so its size speaks for this kick alone. Throttled
        // kicks do not fill the window: at 8 ms + 1 ns only the kick at 1 ms is left in it, so a
        // new one may start.
        EXPECT_EQ(h.queue.size(), starts ? 1u : 0u) << at;
        started += starts;
        h.runQueue();
    }
    EXPECT_EQ(h.scheduler->stats().kicks, started);
    EXPECT_TRUE(h.traced("kickThrottled:output"));
    EXPECT_EQ(h.bodies, started);
}

TEST(RenderScheduler, TicksQueueOneFrameForDamageOrTheCaretAndNothingWhilePaused) {
    Harness h;
    h.scheduler->tick(h.damage); // nothing to draw
    EXPECT_EQ(h.scheduler->stats().skippedNoNeed, 1);
    EXPECT_TRUE(h.queue.empty());

    h.damage->bump("output");
    h.scheduler->setPaused(true);
    h.scheduler->tick(h.damage);
    h.scheduler->kick(h.damage, "output");
    EXPECT_TRUE(h.queue.empty());
    // One from the first tick and one from the paused tick; the paused kick is not counted here.
    EXPECT_EQ(h.scheduler->stats().skippedNoNeed, 2);

    h.scheduler->setPaused(false);
    h.scheduler->tick(h.damage);
    h.scheduler->tick(h.damage); // already queued: folded into the first
    h.scheduler->kick(h.damage, "output");
    EXPECT_EQ(h.queue.size(), 1u);
    EXPECT_EQ(h.scheduler->stats().skippedEnqueued, 2);
    EXPECT_TRUE(h.traced("skipEnq"));
    EXPECT_TRUE(h.traced("skipEnq:output"));
    h.runQueue();
    // The job clears the mark even though its body submitted nothing; otherwise the next tick
    // would be folded into a frame that no longer exists.
    EXPECT_EQ(h.damage->enqueued.load(), 0u);
    EXPECT_EQ(h.scheduler->stats().notSubmitted, 1);

    // No damage, but the caret blink wants a frame.
    bool blink = true;
    h.scheduler->setExtraNeedsFrame([&] { return blink; });
    h.scheduler->tick(h.damage);
    EXPECT_EQ(h.queue.size(), 1u);
    h.runQueue();
    blink = false;
    h.scheduler->tick(h.damage);
    EXPECT_TRUE(h.queue.empty());
    // Counts calls, not frames: one without damage, one while paused, two with damage and two
    // around the caret blink.
    EXPECT_EQ(h.scheduler->stats().ticks, 6);
}

TEST(RenderScheduler, TwoFramesOnTheGpuHoldBackAThirdUntilOneCompletes) {
    Harness h;
    h.submit = true;
    for (int i = 0; i < 3; ++i) {
        h.damage->bump("output");
        h.scheduler->tick(h.damage);
        h.runQueue();
    }
    EXPECT_EQ(h.bodies, 2);
    EXPECT_EQ(h.scheduler->stats().skippedInFlight, 1);
    EXPECT_EQ(h.damage->enqueued.load(), 0u); // the dropped frame does not block later ones
    EXPECT_EQ(h.scheduler->activeFrames(), 2u);

    h.scheduler->frameCompleted();
    EXPECT_TRUE(h.traced("completed"));
    h.scheduler->tick(h.damage); // the damage of the dropped frame is still there
    h.runQueue();
    EXPECT_EQ(h.bodies, 3);
    EXPECT_EQ(h.scheduler->stats().submitted, 3);
}

TEST(RenderScheduler, DamageDuringABuildKicksAnotherFrameAfterSubmission) {
    Harness h;
    h.submit = true;
    bool bumped = false;
    h.onBody = [&] {
        // Only the first build bumps, so exactly one follow-up frame is expected.
        if (!bumped) {
            bumped = true;
            h.damage->bump("output"); // the program wrote while the frame was built
        }
    };
    h.damage->bump("output");
    h.scheduler->tick(h.damage);
    // One call draws both frames, since the follow-up job is pushed while the loop is still
    // running.
    h.runQueue();
    EXPECT_EQ(h.bodies, 2);
    EXPECT_TRUE(h.traced("kick:afterEncode"));
}

TEST(RenderScheduler, KicksCanBeSwitchedOffAndTheTraceKeepsTheLast256Events) {
    Harness h(false);
    h.damage->bump("output");
    h.scheduler->kick(h.damage, "output");
    EXPECT_TRUE(h.queue.empty());
    EXPECT_EQ(h.scheduler->stats().kicks, 0);

    for (int i = 0; i < 300; ++i) {
        h.now += 1;
        h.scheduler->trace("e" + std::to_string(i));
    }
    const auto dump = h.scheduler->traceDump();
    ASSERT_EQ(dump.size(), 256u);
    // Of e0 to e299 the newest 256 stay, so the oldest one left is number 300 − 256 = 44.
    EXPECT_EQ(dump.front().event, "e44");
    EXPECT_EQ(dump.back().event, "e299");
    EXPECT_EQ(dump.back().ns, h.now);
}

TEST(RenderScheduler, AFrameQueuedForAGoneSchedulerReleasesTheDamage) {
    Harness h;
    h.damage->bump("output");
    h.scheduler->tick(h.damage);
    ASSERT_EQ(h.queue.size(), 1u);
    // The queued job outlives the scheduler. It must then draw nothing but still clear the
    // enqueued mark, as the damage lives on in the harness.
    h.scheduler.reset();
    h.runQueue();
    EXPECT_EQ(h.bodies, 0);
    EXPECT_EQ(h.damage->enqueued.load(), 0u);
}

} // namespace
