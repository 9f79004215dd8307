/*
 * Checks that a TerminalHost parses output in slices, on the calling thread or on a parser thread,
 * and keeps it in the right order with resizes, user operations and replay fences. Many tests put
 * a bytesRunner in place of the terminal, write each step to a shared Log and compare the whole
 * list; a Gate holds the first slice so that later work is surely queued behind it. Other tests
 * cover the parse tickets shared by all hosts, the host lock, scheduled actions and render
 * snapshots, and some run real processes through LocalProcess. Work ends on other threads, so the
 * tests wait with eventuallyTrue and use fixed pauses where something must not happen.
 */
#include "terminal/host/TerminalHost.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"
#include "terminal/host/LocalProcess.h"

#include "EventuallyTrue.h"

#include <condition_variable>
#include <future>
#include <thread>
#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::test::eventuallyTrue;

namespace {

// A log shared by the executor thread and the test.
struct Log {
    std::mutex mutex;
    std::vector<std::string> entries;
    void add(std::string entry) {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
    }
    // Returns a copy made under the lock, so the test can compare it while the parser thread goes
    // on adding entries.
    std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex);
        return entries;
    }
};

// Holds the first slice that reaches the runner until the test opens the gate.
struct Gate {
    // A promise can be set only once, so a gate serves one test and cannot be closed again.
    std::promise<void> opened;
    // Taken from `opened`, which must stay declared above it because members are initialised in
    // that order.
    std::shared_future<void> future = opened.get_future().share();
    // Set before the wait begins. Once a test sees it true, the first slice is on the parser
    // thread and whatever is submitted next has to queue.
    std::atomic<bool> reached{false};

    // A bytes runner that waits at the first slice, then logs each slice as `describe` says.
    std::function<void(std::span<const std::uint8_t>)>
    runner(Log &log, std::function<std::string(std::span<const std::uint8_t>)> describe) {
        // The gate and the log are held by reference and must outlive the last slice, so the tests
        // wait for the final completion before they return.
        return [this, &log, describe](std::span<const std::uint8_t> bytes) {
            // exchange returns the old value, so only the first slice waits; later ones go
            // straight to the log.
            if (!reached.exchange(true))
                future.wait();
            log.add(describe(bytes));
        };
    }
};

} // namespace

TEST(TerminalHostTest, ChunksAreCutIntoSlicesOfSixteenKibibytes) {
    struct Case {
        std::size_t size;
        std::vector<std::size_t> slices;
    };
    // 40000 bytes make two full slices of 16384 and a rest of 7232. An empty chunk still runs once
    // with no bytes, so its completion is called as well.
    const Case cases[] = {
        {40000, {16384, 16384, 7232}},
        {0, {0}},
        {16384, {16384}},
        {16385, {16384, 1}},
    };
    for (bool offMain : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.size) + (offMain ? " off main" : " inline"));
            auto host = TerminalHost::create(offMain);
            Log log;
            host->bytesRunner = [&](std::span<const std::uint8_t> bytes) {
                log.add(std::to_string(bytes.size()));
            };
            std::atomic<int> done{0};
            host->submitBytes(std::vector<std::uint8_t>(c.size, 'x'), [&] {
                // Logged before the counter goes up: the test wakes on the counter and must then
                // find this entry in the log.
                log.add("done");
                ++done;
            });
            ASSERT_TRUE(eventuallyTrue([&] { return done.load() > 0; }));
            std::vector<std::string> expected;
            for (std::size_t s : c.slices)
                expected.push_back(std::to_string(s));
            expected.push_back("done");
            EXPECT_EQ(log.snapshot(), expected);
            // The completion belongs to the whole chunk, so it runs once, however many slices
            // there were.
            EXPECT_EQ(done.load(), 1);
        }
    }
}

// The gate runs on the parser thread before every slice of output, and output still arrives
// whole and in order; inline on the main thread there is none.
TEST(TerminalHostTest, TheSliceGateRunsBeforeEachSliceOnTheParserThread) {
    auto host = TerminalHost::create(true);
    Log log;
    // The gate runs on another thread, so it only notes a wrong thread here and the test checks
    // the flag at the end.
    std::atomic<bool> gateOnMain{false};
    const auto testThread = std::this_thread::get_id();
    host->sliceGate = [&] {
        if (std::this_thread::get_id() == testThread)
            gateOnMain = true;
        log.add("gate");
    };
    host->bytesRunner = [&](std::span<const std::uint8_t> bytes) {
        // An entry is the slice's first byte and its size, such as "b7232". front() needs at least
        // one byte, so no empty chunk may be submitted here.
        log.add(std::string(1, char(bytes.front())) + std::to_string(bytes.size()));
    };
    std::atomic<int> done{0};
    std::vector<std::uint8_t> first(40000, 'a');
    // The change of letter falls on the first slice border, so the log shows which part of the
    // chunk each slice holds: "a16384", then "b16384" and "b7232".
    std::fill(first.begin() + 16384, first.end(), 'b');
    host->submitBytes(first);
    // Only the second chunk has a completion. Chunks keep their order, so when it runs the first
    // one is finished too.
    host->submitBytes(std::vector<std::uint8_t>(10, 'c'), [&] { ++done; });
    ASSERT_TRUE(eventuallyTrue([&] { return done.load() > 0; }));
    EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"gate", "a16384", "gate", "b16384", "gate",
                                                        "b7232", "gate", "c10"}));
    EXPECT_FALSE(gateOnMain.load());
}

// Terminals waiting at their gates hold no admission ticket: however many wait, another
// terminal's output is parsed meanwhile.
TEST(TerminalHostTest, TerminalsWaitingAtTheGateLeaveTheTicketsToOthers) {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> waiting{0};
    std::atomic<std::size_t> parsed{0};
    // One host more than there are free tickets. If a host took its ticket before its gate, the
    // last one would never reach the gate and the wait for `count` below would run out.
    const int count = ParseAdmission::shared().available() + 1;
    std::vector<std::shared_ptr<TerminalHost>> held;
    for (int i = 0; i < count; ++i) {
        auto host = TerminalHost::create(true);
        host->sliceGate = [&] {
            ++waiting;
            std::unique_lock lock(mutex);
            opened.wait(lock, [&] { return open; });
        };
        host->bytesRunner = [&](std::span<const std::uint8_t> bytes) { parsed += bytes.size(); };
        host->submitBytes(std::vector<std::uint8_t>(10, 'x'));
        held.push_back(host);
    }
    ASSERT_TRUE(eventuallyTrue([&] { return waiting.load() == count; }));

    auto other = TerminalHost::create(true);
    std::atomic<std::size_t> otherParsed{0};
    other->bytesRunner = [&](std::span<const std::uint8_t> bytes) { otherParsed += bytes.size(); };
    other->submitBytes(std::vector<std::uint8_t>(100, 'y'));
    EXPECT_TRUE(eventuallyTrue([&] { return otherParsed.load() == 100; }));
    // The other terminal was parsed while the held ones had not parsed a byte, so it did not
    // depend on any of them moving on.
    EXPECT_EQ(parsed.load(), 0u);

    {
        // `open` is changed under the mutex the gates wait with. Otherwise a gate could test it,
        // miss the notification and sleep for good.
        std::lock_guard lock(mutex);
        open = true;
    }
    opened.notify_all();
    EXPECT_TRUE(eventuallyTrue([&] { return parsed.load() == std::size_t(count) * 10; }));
    // The gates and runners refer to local variables of this test, so the hosts are stopped before
    // those go out of scope.
    for (auto &host : held)
        host->shutdown();
    other->shutdown();
}

// Byte 1 is held while the resize and byte 3 are queued behind it. A resize keeps its place in the
// stream, because bytes sent before it were meant for the old size.
TEST(TerminalHostTest, ResizeWaitsForEarlierBytesAndLaterBytesWaitForIt) {
    auto host = TerminalHost::create(true);
    Log log;
    Gate gate;
    host->bytesRunner = gate.runner(
        log, [](auto bytes) { return "bytes " + std::string(bytes.begin(), bytes.end()); });
    host->submitBytes({'1'});
    ASSERT_TRUE(eventuallyTrue([&] { return gate.reached.load(); }));
    UICacheSnapshot metrics;
    metrics.cellWidth = 7;
    host->submitResize(metrics, [&] { log.add("resize"); });
    std::atomic<bool> lastDone{false};
    host->submitBytes({'3'}, [&] { lastDone = true; });
    gate.opened.set_value();
    ASSERT_TRUE(eventuallyTrue([&] { return lastDone.load(); }));
    EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"bytes 1", "resize", "bytes 3"}));
    // The metrics handed to the resize are published to the cache, and one resize leaves one
    // request for a full redraw.
    EXPECT_EQ(host->uiCache().cellWidth, 7);
    EXPECT_EQ(host->renderDamage().forceFull.load(), 1u);
}

// Output parsed at once on the reading thread keeps its place among all other input: it runs
// only while nothing is queued or running before it, and what comes after it waits for it.
TEST(TerminalHostTest, ParseNowRunsOnTheCallingThreadOnlyWhileNothingIsBeforeIt) {
    auto host = TerminalHost::create(true);
    Log log;
    Gate gate;
    host->bytesRunner = gate.runner(
        log, [](auto bytes) { return "bytes " + std::string(bytes.begin(), bytes.end()); });

    // Idle: it runs here, now, and the stream is free for the next chunk afterwards.
    std::thread::id ranOn;
    // This call does not go through bytesRunner, so the gate stays unused and will hold the first
    // submitted chunk below.
    ASSERT_TRUE(host->parseNowIfIdle([&] {
        ranOn = std::this_thread::get_id();
        log.add("now 1");
    }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(host->isParserBusy());

    // A chunk is held on the parser thread: the parse now is refused and does not run.
    host->submitBytes({'2'});
    ASSERT_TRUE(eventuallyTrue([&] { return gate.reached.load(); }));
    // False means the function was not called and never will be; the caller still has the bytes
    // and must submit them in the usual way.
    EXPECT_FALSE(host->parseNowIfIdle([&] { log.add("refused"); }));
    gate.opened.set_value();
    ASSERT_TRUE(eventuallyTrue([&] { return !host->isParserBusy(); }));

    // A resize and bytes submitted while a parse runs now wait for it.
    std::promise<void> release;
    // Set from inside the parse, so that the resize and byte 4 are submitted only when the reader
    // thread already occupies the stream.
    std::atomic<bool> inside{false};
    std::thread reader([&] {
        EXPECT_TRUE(host->parseNowIfIdle([&] {
            inside = true;
            // get_future may be called only once on a promise, which holds because this function
            // runs a single time.
            release.get_future().wait();
            log.add("now 3");
        }));
    });
    ASSERT_TRUE(eventuallyTrue([&] { return inside.load(); }));
    host->submitResize(UICacheSnapshot{}, [&] { log.add("resize"); });
    std::atomic<bool> lastDone{false};
    host->submitBytes({'4'}, [&] { lastDone = true; });
    // Gives the resize and byte 4 time to overtake the running parse if they wrongly could. "now
    // 3" is logged only after the release, so the last entry must still be "bytes 2".
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(log.snapshot().back(), "bytes 2");
    release.set_value();
    reader.join();
    ASSERT_TRUE(eventuallyTrue([&] { return lastDone.load(); }));
    EXPECT_EQ(log.snapshot(),
              (std::vector<std::string>{"now 1", "bytes 2", "now 3", "resize", "bytes 4"}));

    // Once the host is shut down nothing is parsed, now or later.
    host->shutdown();
    bool ran = false;
    // The result is not checked after a shutdown; what counts is that the function does not run.
    host->parseNowIfIdle([&] { ran = true; });
    EXPECT_FALSE(ran);
}

// Unlike a resize, a user operation does not wait for all earlier output. It is submitted while
// the first of three slices is held and runs before the second, so input stays quick during a
// flood.
TEST(TerminalHostTest, UserOperationRunsBetweenTheSlicesOfALargeChunk) {
    auto host = TerminalHost::create(true);
    Log log;
    Gate gate;
    host->bytesRunner =
        gate.runner(log, [](auto bytes) { return "slice " + std::to_string(bytes.size()); });
    std::atomic<bool> done{false};
    host->submitBytes(std::vector<std::uint8_t>(40000, 'x'), [&] { done = true; });
    ASSERT_TRUE(eventuallyTrue([&] { return gate.reached.load(); }));
    host->submitUser([&] {
        // User operations run with the host lock already held by their thread, so they may touch
        // the terminal's state directly.
        EXPECT_TRUE(host->stateLock().ownedByCurrentThread());
        log.add("user");
    });
    gate.opened.set_value();
    ASSERT_TRUE(eventuallyTrue([&] { return done.load(); }));
    EXPECT_EQ(log.snapshot(),
              (std::vector<std::string>{"slice 16384", "user", "slice 16384", "slice 7232"}));
}

TEST(TerminalHostTest, AdmissionTicketsFollowTheProcessorCount) {
    // Half the processors, rounded down, but at least two: 7 give 3, 16 give 8, and 1 still gives
    // 2.
    const std::pair<int, int> cases[] = {{1, 2}, {2, 2}, {3, 2},  {4, 2},
                                         {6, 3}, {7, 3}, {10, 5}, {16, 8}};
    for (auto [cpus, tickets] : cases)
        EXPECT_EQ(ParseAdmission::ticketsFor(cpus), tickets) << cpus;
}

TEST(TerminalHostTest, WaitingSlicesStartInArrivalOrderOnTheReleasingThread) {
    // With one ticket the first acquire runs its function at once and the others queue. The four
    // acquires are matched by four releases, so the ticket is free again at the end.
    ParseAdmission admission(1);
    std::vector<std::string> started;
    admission.acquire([&] { started.push_back("a"); });
    admission.acquire([&] { started.push_back("b"); });
    admission.acquire([&] { started.push_back("c"); });
    EXPECT_EQ(started, std::vector<std::string>{"a"});
    EXPECT_EQ(admission.waiting(), 2u);
    std::thread::id ranOn;
    admission.acquire([&] { ranOn = std::this_thread::get_id(); });
    std::thread releaser([&] { admission.release(); });
    // Read before the join, since a joined thread object no longer has the id of its thread.
    const std::thread::id releaserId = releaser.get_id();
    releaser.join();
    // The release on the other thread handed the ticket straight to "b", the oldest in the queue.
    // The join makes it safe to read `started` here.
    EXPECT_EQ(started, (std::vector<std::string>{"a", "b"}));
    // The first of these two releases starts "c" and the second starts the last waiter. Both come
    // from this thread, so that waiter's function runs here too.
    admission.release();
    admission.release();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_NE(ranOn, releaserId);
    admission.release();
    EXPECT_EQ(admission.available(), 1);
}

TEST(TerminalHostTest, ParserThreadChoice) {
    struct Case {
        std::optional<std::string> environment;
        std::optional<bool> stored;
        bool underTest;
        bool expected;
    };
    // The environment decides first: "1" means a parser thread, while "0" and "true" mean none,
    // even against a stored setting. Without it the stored setting decides, and without either the
    // answer is yes, except under test.
    const Case cases[] = {
        {"1", false, true, true},
        {"0", true, false, false},
        {"true", std::nullopt, false, false},
        {"", true, false, false},
        {std::nullopt, true, true, true},
        {std::nullopt, false, false, false},
        {std::nullopt, std::nullopt, false, true},
        {std::nullopt, std::nullopt, true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parserThreadChoice(c.environment, c.stored, c.underTest), c.expected)
            << c.environment.value_or("(unset)");
}

TEST(TerminalHostTest, ScheduledActionsAndTheirCancellation) {
    struct Case {
        const char *name;
        bool cancelBeforeArming;
        bool cancelAfterArming;
        bool fires;
    };
    const Case cases[] = {
        {"armed", false, false, true},
        // Requested and cancelled between the same two epilogues: it never runs.
        {"cancelled in the same slice", true, false, false},
        {"cancelled after arming", false, true, false},
    };
    for (bool offMain : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (offMain ? " off main" : " inline"));
            auto host = TerminalHost::create(offMain);
            std::atomic<int> fired{0};
            std::atomic<bool> underLock{false};
            host->submitUser([&] {
                // The delay is in seconds, so 0.02 is 20 ms. Scheduling only notes the action;
                // flushScheduled is what arms it.
                const auto token = host->scheduleAction(0.02, [&] {
                    // Noted before the counter goes up, because the test waits for the counter and
                    // then reads this flag.
                    underLock = host->stateLock().ownedByCurrentThread();
                    ++fired;
                });
                if (c.cancelBeforeArming)
                    host->cancelScheduledAction(token);
                // Arming first makes the cancel meet an action that is already waiting for its
                // time. The flush that follows must not bring it back.
                if (c.cancelAfterArming) {
                    host->flushScheduled();
                    host->cancelScheduledAction(token);
                }
                host->flushScheduled();
            });
            // A loaded machine can hold the 20 ms action back well past its time: one that fires
            // is waited for; one that must not is given a fair chance to, then checked.
            if (c.fires)
                eventuallyTrue([&] { return fired.load() > 0; }, 5000);
            // The condition is never true, so this waits the full 150 ms. It leaves time for an
            // action that should not run, or for a second run of one that should, to show in the
            // count.
            eventuallyTrue([] { return false; }, 150);
            EXPECT_EQ(fired.load(), c.fires ? 1 : 0);
            if (c.fires) {
                EXPECT_TRUE(underLock.load());
            }
        }
    }
}

// Two fences are queued while a slice is held. Neither callback may run before that slice ends;
// then each runs once, in the order submitted, and the observer is called for both.
TEST(TerminalHostTest, BackToBackReplayFencesCallBothOnTheFirst) {
    auto host = TerminalHost::create(true);
    Gate gate;
    host->bytesRunner = [&](std::span<const std::uint8_t>) {
        if (!gate.reached.exchange(true))
            gate.future.wait();
    };
    std::atomic<int> observed{0};
    host->onReplayEndFence = [&] { ++observed; };
    host->submitBytes({'x'});
    ASSERT_TRUE(eventuallyTrue([&] { return gate.reached.load(); }));
    std::vector<int> calls;
    host->submitReplayEndFence([&] { calls.push_back(1); });
    host->submitReplayEndFence([&] { calls.push_back(2); });
    EXPECT_TRUE(calls.empty());
    gate.opened.set_value();
    // The observer and the callbacks are waited for separately, because two calls of the one do
    // not show that the other has finished.
    ASSERT_TRUE(eventuallyTrue([&] { return observed.load() == 2; }));
    ASSERT_TRUE(eventuallyTrue([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(TerminalHostTest, HostLockReentersForItsOwnerAndBlocksOthers) {
    HostLock lock;
    std::atomic<bool> otherRan{false};
    std::thread other;
    lock.withPlainLock([&] {
        lock.withLock([&] { EXPECT_TRUE(lock.ownedByCurrentThread()); });
        // Leaving the inner lock must not give up the outer one, or the other thread could enter
        // halfway through the owner's work.
        EXPECT_TRUE(lock.ownedByCurrentThread());
        // Started while the lock is held, so it has to wait. It is joined only after the outer
        // lock is released, since a join in here would wait forever.
        other = std::thread([&] { lock.withLock([&] { otherRan = true; }); });
        // A pause can only catch a thread that enters too early; the check after the join shows
        // that it does get in later.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(otherRan.load());
    });
    other.join();
    EXPECT_TRUE(otherRan.load());
    EXPECT_FALSE(lock.ownedByCurrentThread());
}

namespace {

// A view's part in the road of output: the process delivers on the main queue, the host parses
// in slices, and the bytes count as consumed once parsed.
class HostedTerminal : public TerminalDelegate, public LocalProcessDelegate {
public:
    // With `parse` false there is no terminal, and the test has to set its own bytesRunner before
    // output arrives.
    explicit HostedTerminal(bool parse) : host(TerminalHost::create(true)) {
        if (parse) {
            // The terminal gets an empty delegate, so it does not call back into this object.
            terminal =
                std::make_unique<Terminal>(std::shared_ptr<TerminalDelegate>(), TerminalOptions{});
            host->attach(*terminal);
        }
    }
    // The host stops before the terminal it feeds is freed.
    ~HostedTerminal() override {
        // Work in flight may hold the host as well, so dropping this pointer would not prove that
        // parsing has ended. shutdown waits for the slice in progress, and after it no other slice
        // starts.
        host->shutdown();
        host.reset();
    }

    void send(Terminal &, std::span<const std::uint8_t>) override {}
    void processTerminated(LocalProcess &, std::optional<std::int32_t> code) override {
        exitCode = code;
    }
    // The span only borrows the bytes for the length of the call, while the host parses later on
    // its own thread, so they are copied.
    void dataReceived(std::span<const std::uint8_t> slice) override {
        dataReceived(std::vector<std::uint8_t>(slice.begin(), slice.end()), [] {});
    }
    // onConsumed becomes the completion of the chunk and runs after its last slice. This is how
    // the process learns that the bytes are no longer pending.
    void dataReceived(std::vector<std::uint8_t> chunk, std::function<void()> onConsumed) override {
        // Counted before the move below, which leaves the chunk without its bytes.
        delivered += chunk.size();
        host->submitBytes(std::move(chunk), std::move(onConsumed));
    }
    WindowSize getWindowSize() override { return {25, 80, 0, 0}; }

    std::unique_ptr<Terminal> terminal;
    std::shared_ptr<TerminalHost> host;
    std::size_t delivered = 0;
    std::optional<std::int32_t> exitCode;
};

} // namespace

TEST(TerminalHostTest, FloodThroughProcessAndHostArrivesWhole) {
    // Counts what the same command writes to a plain pipe, to compare with what comes through the
    // terminal: 22,888,896 bytes, of which 16,000,008 are the 2,000,001 numbers of seven digits
    // with their newlines.
    std::FILE *pipe = ::popen("seq 1 3000000 | wc -c", "r");
    std::size_t expected = 0;
    ASSERT_EQ(std::fscanf(pipe, "%zu", &expected), 1);
    ::pclose(pipe);

    auto view = std::make_shared<HostedTerminal>(false);
    std::atomic<std::size_t> parsed{0};
    view->host->bytesRunner = [&](std::span<const std::uint8_t> bytes) { parsed += bytes.size(); };
    auto process = LocalProcess::create(view);
    // Without -opost the terminal device would turn each newline into CR LF and add 3,000,000
    // bytes to the count.
    process->startProcess("/bin/sh", {"-c", "stty -opost -echo; exec seq 1 3000000"});
    // Waits for at least the expected count, so that surplus bytes do not run into the time limit;
    // the exact comparisons below then catch them.
    EXPECT_TRUE(eventuallyTrue([&] { return parsed.load() >= expected; }, 20000));
    EXPECT_TRUE(eventuallyTrue([&] { return process->pendingBytes() == 0; }));
    EXPECT_EQ(parsed.load(), expected);
    EXPECT_EQ(view->delivered, expected);
}

TEST(TerminalHostTest, SixteenTerminalsFloodAtOnce) {
    constexpr int count = 16;
    std::vector<std::shared_ptr<HostedTerminal>> views;
    std::vector<std::shared_ptr<LocalProcess>> processes;
    for (int i = 0; i < count; ++i) {
        views.push_back(std::make_shared<HostedTerminal>(true));
        processes.push_back(LocalProcess::create(views.back()));
        // The marker has no newline after it, so the cursor stays on its line and allEnded can
        // find it there.
        processes.back()->startProcess("/bin/sh", {"-c", "seq 1 60000; printf '\\033[31mend-" +
                                                             std::to_string(i) + "\\033[m'"});
    }
    // Meanwhile the main thread reads each terminal under its host lock, as a renderer would.
    auto allEnded = [&] {
        for (int i = 0; i < count; ++i) {
            // The parser thread writes to the same terminal, so the cursor and the line must be
            // read under one hold of the lock to belong together.
            const bool shown = views[i]->host->stateLock().withLock([&] {
                Terminal &t = *views[i]->terminal;
                const auto [col, row] = t.getCursorLocation();
                (void)col;
                // The cursor row counts from the top of the screen, so the top visible row is
                // added to get the line in the buffer.
                return t.translateBufferLineToString(t.activeBuffer(), t.getTopVisibleRow() + row,
                                                     0, -1)
                           .find("end-" + std::to_string(i)) != std::string::npos;
            });
            // The marker can be on screen before its slice has ended, so the host must be idle as
            // well.
            if (!shown || views[i]->host->isParserBusy())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(eventuallyTrue(allEnded, 30000));
    for (auto &p : processes)
        p->terminate();
}

TEST(TerminalHostTest, ShutdownWaitsForTheSliceInProgressAndStopsTheRest) {
    auto host = TerminalHost::create(true);
    std::atomic<int> started{0};
    std::atomic<bool> finished{false};
    host->bytesRunner = [&](std::span<const std::uint8_t>) {
        ++started;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    };
    // Three slices of 200 ms each, so the shutdown below comes while the first is running and two
    // are still queued.
    host->submitBytes(std::vector<std::uint8_t>(3 * TerminalHost::sliceSize, 'x'));
    ASSERT_TRUE(eventuallyTrue([&] { return started.load() > 0; }));
    host->shutdown();
    EXPECT_TRUE(finished.load()) << "shutdown returned while a slice was still parsing";
    EXPECT_TRUE(host->isShutDown());
    // Longer than one slice takes, so a queued slice that outlived the shutdown would have started
    // and raised the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(started.load(), 1) << "slices ran after the shutdown";
}

TEST(TerminalHostTest, TwentyFloodedTerminalsClosedMidParse) {
    // Under AddressSanitizer this is the check that a slice never parses into a freed terminal.
    constexpr int count = 20;
    // The pool is shared by the whole process, so the count to come back to is read before these
    // terminals take any tickets.
    const int ticketsBefore = ParseAdmission::shared().available();
    std::vector<std::shared_ptr<HostedTerminal>> views;
    std::vector<std::shared_ptr<LocalProcess>> processes;
    for (int i = 0; i < count; ++i) {
        views.push_back(std::make_shared<HostedTerminal>(true));
        processes.push_back(LocalProcess::create(views.back()));
        // `yes` never ends, so each terminal still has output coming when its view is closed.
        processes.back()->startProcess("/bin/sh", {"-c", "exec yes 'flood \033[31mred\033[m'"});
    }
    for (int i = 0; i < count; ++i) {
        // Closing waits until the host is busy, so that the view goes away with parsing under way
        // and not before the first output.
        ASSERT_TRUE(eventuallyTrue([&] { return views[i]->host->isParserBusy(); }, 20000)) << i;
        views[i].reset();
    }
    for (auto &p : processes)
        p->terminate();
    // Work queued before the close may still be on its way: give it time to (not) run. Every
    // parse ticket those slices held or waited for comes back, so other terminals still parse.
    eventuallyTrue([] { return false; }, 500);
    // A ticket lost with a closed terminal would be missing for every other terminal, and a waiter
    // left in the queue would later take one for nobody.
    EXPECT_TRUE(eventuallyTrue(
        [&] {
            return ParseAdmission::shared().available() == ticketsBefore &&
                   ParseAdmission::shared().waiting() == 0;
        },
        10000))
        << ParseAdmission::shared().available() << " of " << ticketsBefore << " tickets back";
}

TEST(TerminalHostTest, CellSizeInDevicePixels) {
    struct Case {
        UICacheSnapshot metrics;
        std::optional<std::pair<std::int64_t, std::int64_t>> expected;
    };
    // Points times the scale, rounded: 7.5 by 15 at scale 2 is 15 by 30, and at scale 1 a width of
    // 7.25 becomes 7 and a height of 14.5 becomes 15. A zero width or height gives no size at all.
    const Case cases[] = {
        {{7.5, 15, 2, true}, std::make_pair(15, 30)},
        {{7.25, 14.5, 1, true}, std::make_pair(7, 15)}, // halves away from zero
        {{0, 15, 2, true}, std::nullopt},
        {{7, 0, 1, true}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.metrics.cellSizePx(), c.expected) << c.metrics.cellWidth;
}

TEST(TerminalHostTest, SnapshotReusesUnchangedRowsUntilAResize) {
    auto host = TerminalHost::create(false);
    Terminal terminal(std::shared_ptr<TerminalDelegate>(), TerminalOptions{});
    host->attach(terminal);
    // This host parses inline, so the text is in the terminal when the call returns and no wait is
    // needed.
    host->submitBytes({'h', 'i', '\r', '\n', 'x'});
    // Collects the row keys of a snapshot by viewport row. Handing them back with the next request
    // tells the host which rows the caller already has.
    auto keysOf = [](const RenderSnapshot &snapshot) {
        std::map<std::int64_t, RenderRowKey> keys;
        for (const RenderRow &row : snapshot.rows)
            keys[row.viewportRow] = row.key;
        return keys;
    };
    auto reused = [](const RenderSnapshot &snapshot) {
        return std::count_if(snapshot.rows.begin(), snapshot.rows.end(),
                             [](const RenderRow &row) { return row.payload.isReuse(); });
    };
    // No keys are passed, so there is nothing to compare with and every row comes with its full
    // content. The call expects the state lock to be held.
    const RenderSnapshot first = host->stateLock().withLock(
        [&] { return host->takeRenderSnapshotLocked(terminal, true, nullptr, 1); });
    ASSERT_EQ(first.rows.size(), std::size_t(terminal.rows()));
    EXPECT_EQ(reused(first), 0);
    const auto keys = keysOf(first);
    // Nothing was written since the first snapshot, so all keys match and each row is only marked
    // for reuse. The sequence number still rises by one.
    const RenderSnapshot second = host->stateLock().withLock(
        [&] { return host->takeRenderSnapshotLocked(terminal, false, &keys, 1); });
    EXPECT_EQ(reused(second), terminal.rows());
    EXPECT_EQ(second.snapshotSequence, first.snapshotSequence + 1);

    // The text stays the same, but a resize raises the geometry revision, and the old keys must
    // not match any row after it.
    host->submitResize({}, [] {});
    const RenderSnapshot third = host->stateLock().withLock(
        [&] { return host->takeRenderSnapshotLocked(terminal, false, &keys, 1); });
    EXPECT_EQ(reused(third), 0);
    EXPECT_EQ(third.geometry.revision, first.geometry.revision + 1);
}
