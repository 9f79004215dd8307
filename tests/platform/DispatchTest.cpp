/*
 * Tests the serial queue, the calls that move work to and from the main thread, and the delivery
 * of notifications. The tests run on the main thread, and work that others post to it runs only
 * while that thread handles events, so they call `spinUntil` to let it through. Tasks write to
 * locals of the test by reference, so a test waits for them, by `sync`, by spinning or by the
 * queue's end, before it reads the results.
 */
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace pictavo;

namespace {
// Runs the main event loop until `done` or a time-out.
bool spinUntil(const std::function<bool()> &done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition met just as the time runs out still counts.
    return done();
}
} // namespace

TEST(Dispatch, SerialQueueRunsTasksInOrderOnOneThread) {
    SerialQueue q("test");
    std::vector<int> order;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 100; ++i)
        q.async([&, i] {
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
    // An empty `sync` waits for what was queued before it, so `order` and `threads` can be read
    // without a lock.
    q.sync([] {});
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_FALSE(q.isCurrent());
    // The inner `sync` is called on the queue's own thread; if it queued its task and waited, it
    // would wait for itself forever.
    bool inline_ = false;
    q.sync([&] { q.sync([&] { inline_ = q.isCurrent(); }); }); // re-entrant sync runs inline
    EXPECT_TRUE(inline_);
}

int threadsOfThisProcess() {
    std::ifstream status("/proc/self/status");
    // The line reads "Threads:", a tab and the number; `stoi` skips the tab that is left after the
    // 8 characters cut off.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return -1;
}

// A queue holds a thread only while it has work: none before its first task, none once idle,
// and a task after the idle end runs, in order, on a thread started anew.
TEST(Dispatch, SerialQueueHoldsAThreadOnlyWhileItHasWork) {
    const int before = threadsOfThisProcess();
    {
        std::vector<std::unique_ptr<SerialQueue>> unused;
        for (int i = 0; i < 20; ++i)
            unused.push_back(std::make_unique<SerialQueue>("unused"));
        // Checked with less than, as other threads of the process may start or end meanwhile; a
        // thread for each queue would make 20 more.
        EXPECT_LT(threadsOfThisProcess(), before + 20) << "an unused queue started a thread";
    }
    SerialQueue q("idle", 0.05);
    std::vector<int> order;
    pid_t first = 0;
    q.sync([&] {
        order.push_back(1);
        // The kernel's thread id names the entry under /proc/self/task, which goes away when the
        // thread ends.
        first = gettid();
    });
    const std::string task = "/proc/self/task/" + std::to_string(first);
    QElapsedTimer t;
    t.start();
    while (std::filesystem::exists(task) && t.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(task)) << "the idle queue's thread did not end";
    EXPECT_FALSE(q.isCurrent());
    bool current = false;
    for (int i = 2; i <= 50; ++i)
        q.async([&, i] {
            order.push_back(i);
            current = q.isCurrent();
        });
    q.sync([] {});
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i + 1);
    EXPECT_TRUE(current);
}

// Destroyed with work still queued, a queue runs it first.
TEST(Dispatch, SerialQueueRunsWhatIsQueuedBeforeItEnds) {
    // Declared outside the block, so it outlives the queue, whose destructor has to run the tasks
    // still waiting.
    std::atomic<int> ran = 0;
    {
        SerialQueue q("closing", 0.01);
        for (int i = 0; i < 20; ++i)
            q.async([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++ran;
            });
    }
    EXPECT_EQ(ran.load(), 20);
}

TEST(Dispatch, MainThreadHops) {
    EXPECT_TRUE(Dispatch::isMainThread());
    std::atomic<bool> ranOnMain{false}, syncDone{false};
    std::thread worker([&] {
        EXPECT_FALSE(Dispatch::isMainThread());
        Dispatch::onMainSync([&] { ranOnMain = Dispatch::isMainThread(); });
        syncDone = true;
    });
    // The worker is blocked until the main thread runs its task, so joining before spinning would
    // hang both.
    EXPECT_TRUE(spinUntil([&] { return syncDone.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain);

    std::atomic<bool> bg{false}, later{false};
    Dispatch::background([&] { bg = !Dispatch::isMainThread(); });
    Dispatch::onMainAfter(0.05, [&] { later = Dispatch::isMainThread(); });
    EXPECT_TRUE(spinUntil([&] { return bg.load() && later.load(); }));
}

// Main-thread work posted from workers lets go of what it captured on the main thread, even when
// the main thread runs it before the worker's post has returned: a scrolling capture's last step
// brings the program's windows back from its destructor, which may only touch widgets there.
TEST(Dispatch, MainThreadWorkReleasesItsCapturesOnTheMainThread) {
    struct Guard {
        explicit Guard(std::atomic<int> *counter) : offMain(counter) {}
        Guard(const Guard &) = delete;
        std::atomic<int> *offMain;
        ~Guard() {
            if (!Dispatch::isMainThread())
                ++*offMain;
        }
    };
    std::atomic<int> offMain{0}, ran{0};
    constexpr int perWorker = 3000;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            // The closure holds the reference that keeps its guard alive. If the posting side
            // still had a copy of the closure when the main thread was done with it, the guard
            // would be destroyed on the worker and counted.
            for (int i = 0; i < perWorker; ++i)
                Dispatch::onMain([guard = std::make_shared<Guard>(&offMain), &ran] {
                    ++ran;
                });
        });
    EXPECT_TRUE(spinUntil([&] { return ran.load() == 4 * perWorker; }, 20000));
    for (std::thread &t : workers)
        t.join();
    // `ran` rises before a closure is destroyed, so reaching the total does not yet mean that the
    // captures are gone; events still pending are handled before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(offMain.load(), 0) << "of " << 4 * perWorker;
}

TEST(NotificationCenter, DeliversOnTheMainThreadToCurrentObservers) {
    auto &nc = NotificationCenter::shared();
    int calls = 0;
    bool onMain = false;
    nlohmann::json info;
    const auto token = nc.addObserver("pvTest", [&](const Notification &n) {
        ++calls;
        onMain = Dispatch::isMainThread();
        info = n.userInfo;
    });
    int otherCalls = 0;
    const auto other = nc.addObserver("pvOther", [&](const Notification &) { ++otherCalls; });

    nc.post("pvTest", {{"x", 1}});
    EXPECT_EQ(calls, 1); // posted on the main thread: delivered at once
    EXPECT_EQ(info["x"], 1);

    // The thread is joined while the main thread handles no events, so a `post` from a worker must
    // return without waiting for the delivery.
    std::thread([&] { nc.post("pvTest"); }).join();
    EXPECT_TRUE(spinUntil([&] { return calls == 2; }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(otherCalls, 0);

    nc.removeObserver(token);
    nc.post("pvTest");
    EXPECT_EQ(calls, 2);
    nc.removeObserver(other);
}

TEST(NotificationCenter, AnObserverRemovedDuringDeliveryIsNotCalled) {
    auto &nc = NotificationCenter::shared();
    NotificationCenter::Token second = 0;
    int secondCalls = 0;
    // The lambda captures `second` by reference and so sees the token assigned after it. This
    // observer is registered first and must also be called first, or the other would already have
    // counted a call.
    const auto first =
        nc.addObserver("pvRemove", [&](const Notification &) { nc.removeObserver(second); });
    second = nc.addObserver("pvRemove", [&](const Notification &) { ++secondCalls; });
    nc.post("pvRemove");
    EXPECT_EQ(secondCalls, 0);
    nc.removeObserver(first);
}
