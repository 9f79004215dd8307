#include "editor/video/VideoLoadWaiters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>

namespace pictavo {
namespace {

// A timer run by hand: the test fires the time-outs it wants.
struct FakeTimer {
    std::vector<std::function<void()>> pending;
    VideoLoadWaiters::Timer timer() {
        return [this](double, std::function<void()> action) { pending.push_back(action); };
    }
};

// Every answer a waiter got, in order.
struct Answers {
    std::vector<bool> got;
    VideoLoadWaiters::Completion waiter() {
        return [this](bool ready) { got.push_back(ready); };
    }
};

TEST(VideoLoadWaiters, ReadyResumesItsOwnLoadsWaitersOnceEach) {
    FakeTimer clock;
    VideoLoadWaiters w(clock.timer());
    const auto g = w.beginLoad();
    Answers a, b;
    w.await(30, true, a.waiter());
    w.await(30, true, b.waiter());
    EXPECT_TRUE(a.got.empty()) << "waits until the load is ready";
    w.fulfillVideoReady(g);
    EXPECT_EQ(a.got, std::vector<bool>{true});
    EXPECT_EQ(b.got, std::vector<bool>{true});
    w.fulfillVideoReady(g);
    for (auto &timeOut : clock.pending)
        timeOut();
    EXPECT_EQ(a.got.size(), 1u) << "a second ready and the late time-out find nobody";
    EXPECT_EQ(b.got.size(), 1u);

    Answers now;
    w.await(30, true, now.waiter());
    EXPECT_EQ(now.got, std::vector<bool>{true}) << "after ready: at once";
    Answers outside;
    w.await(30, false, outside.waiter());
    EXPECT_TRUE(outside.got.empty()) << "no video shown: nothing is ready";
}

TEST(VideoLoadWaiters, ANewLoadReleasesTheOldOnesWithFalseAndIgnoresTheirLateReady) {
    FakeTimer clock;
    VideoLoadWaiters w(clock.timer());
    const auto first = w.beginLoad();
    Answers old1, old2;
    w.await(30, true, old1.waiter());
    w.await(30, true, old2.waiter());
    const auto second = w.beginLoad();
    EXPECT_EQ(old1.got, std::vector<bool>{false});
    EXPECT_EQ(old2.got, std::vector<bool>{false});
    Answers fresh;
    w.await(30, true, fresh.waiter());
    w.fulfillVideoReady(first); // the first track's late ready
    EXPECT_TRUE(fresh.got.empty()) << "the late ready of the first load releases nobody";
    EXPECT_FALSE(w.isReady());
    w.fulfillVideoReady(second);
    EXPECT_EQ(fresh.got, std::vector<bool>{true});
    EXPECT_EQ(old1.got.size(), 1u);
}

TEST(VideoLoadWaiters, ATimeOutGivesFalseAndTheLaterReadyLeavesItAlone) {
    FakeTimer clock;
    VideoLoadWaiters w(clock.timer());
    const auto g = w.beginLoad();
    Answers early, late;
    w.await(1, true, early.waiter());
    w.await(30, true, late.waiter());
    clock.pending[0]();
    EXPECT_EQ(early.got, std::vector<bool>{false});
    EXPECT_TRUE(late.got.empty()) << "only the waiter whose time ran out";
    w.fulfillVideoReady(g);
    EXPECT_EQ(early.got, std::vector<bool>{false});
    EXPECT_EQ(late.got, std::vector<bool>{true});
    EXPECT_EQ(w.waiting(), 0u);
}

TEST(VideoLoadWaiters, ACompletionMayStartTheNextLoad) {
    FakeTimer clock;
    VideoLoadWaiters w(clock.timer());
    w.beginLoad();
    Answers second;
    bool restarted = false;
    w.await(30, true, [&](bool ready) {
        EXPECT_FALSE(ready);
        if (!restarted) {
            restarted = true;
            w.await(30, true, second.waiter()); // waits for the load that just began
        }
    });
    const auto g = w.beginLoad();
    EXPECT_TRUE(second.got.empty());
    w.fulfillVideoReady(g);
    EXPECT_EQ(second.got, std::vector<bool>{true});
}

TEST(VideoLoadWaiters, TheRealTimerTimesOutOnTheEventLoopAndDiesWithTheWaiters) {
    Answers a;
    {
        auto w = std::make_unique<VideoLoadWaiters>();
        w->beginLoad();
        w->await(0.02, true, a.waiter());
        QElapsedTimer t;
        t.start();
        while (a.got.empty() && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(a.got, std::vector<bool>{false});
    }
    Answers gone;
    {
        auto w = std::make_unique<VideoLoadWaiters>();
        w->beginLoad();
        w->await(0.01, true, gone.waiter());
        w.reset(); // a closed editor: its waiters hear false, its time-out never runs
    }
    EXPECT_TRUE(gone.got.empty()) << "not from inside the owner's destruction";
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(gone.got, std::vector<bool>{false}) << "once";
}

} // namespace
} // namespace pictavo
