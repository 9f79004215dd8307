#include "terminal/host/LocalProcess.h"
#include "terminal/core/Terminal.h"

#include "EventuallyTrue.h"

#include <QCryptographicHash>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <atomic>
#include <thread>

using namespace pictavo::term;
using pictavo::test::eventuallyTrue;

namespace {

class ProcessRecorder : public LocalProcessDelegate {
public:
    std::string output;
    std::size_t received = 0;
    std::optional<std::int32_t> exitCode;
    int terminations = 0;
    WindowSize size{24, 80, 0, 0};
    bool consume = true;
    std::vector<std::pair<std::size_t, std::function<void()>>> held;
    std::size_t largestChunk = 0;
    bool keepAll = false; // keep every byte, not only the first 64 KiB

    std::size_t receivedAtEnd = 0;

    void processTerminated(LocalProcess &, std::optional<std::int32_t> code) override {
        exitCode = code;
        receivedAtEnd = received;
        ++terminations;
    }
    void dataReceived(std::span<const std::uint8_t> slice) override {
        received += slice.size();
        if (keepAll || output.size() < 65536)
            output.append(reinterpret_cast<const char *>(slice.data()), slice.size());
    }
    void dataReceived(std::vector<std::uint8_t> chunk, std::function<void()> onConsumed) override {
        dataReceived(std::span<const std::uint8_t>(chunk));
        largestChunk = std::max(largestChunk, chunk.size());
        if (consume)
            onConsumed();
        else
            held.emplace_back(chunk.size(), std::move(onConsumed));
    }
    WindowSize getWindowSize() override { return size; }
};

bool reaped(int pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::size_t pipeByteCount(const char *command) {
    std::FILE *pipe = ::popen(command, "r");
    std::size_t total = 0;
    char buffer[65536];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        total += n;
    ::pclose(pipe);
    return total;
}

} // namespace

TEST(LocalProcessTest, ExitStatusIsDecodedAndTheChildIsReaped) {
    struct Case {
        const char *script;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"kill -TERM $$", 128 + SIGTERM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        auto recorder = std::make_shared<ProcessRecorder>();
        auto process = LocalProcess::create(recorder);
        process->startProcess("/bin/sh", {"-c", c.script});
        // The child may already be gone and reaped here on a loaded machine: its pid says it
        // was started.
        const int pid = process->shellPid();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(eventuallyTrue([&] { return recorder->terminations > 0; }));
        EXPECT_EQ(recorder->exitCode, c.expected);
        EXPECT_EQ(recorder->terminations, 1);
        EXPECT_FALSE(process->running());
        EXPECT_TRUE(reaped(pid));
    }
}

TEST(LocalProcessTest, ExecveFailureOfAMissingProgramIsAnOrdinaryExit) {
    auto recorder = std::make_shared<ProcessRecorder>();
    auto process = LocalProcess::create(recorder);
    process->startProcess("/nonexistent/program");
    ASSERT_TRUE(eventuallyTrue([&] { return recorder->terminations > 0; }));
    EXPECT_EQ(recorder->exitCode, 127);
}

TEST(LocalProcessTest, TerminateSignalsOnceReportsNothingAndLeavesNoZombie) {
    auto recorder = std::make_shared<ProcessRecorder>();
    auto process = LocalProcess::create(recorder);
    process->startProcess("/bin/sleep", {"30"});
    const int pid = process->shellPid();
    ASSERT_GT(pid, 0);
    process->terminate();
    EXPECT_FALSE(process->running());
    EXPECT_EQ(process->childfd(), -1);
    EXPECT_TRUE(eventuallyTrue([&] { return reaped(pid); }));
    eventuallyTrue([] { return false; }, 100);
    EXPECT_EQ(recorder->terminations, 0);
    // Writes after termination are dropped.
    process->send(std::string_view("ignored\n"));
}

TEST(LocalProcessTest, ChildSeesTheWindowSizeAndItsOwnDescriptorsOnly) {
    auto recorder = std::make_shared<ProcessRecorder>();
    recorder->size = WindowSize{33, 101, 0, 0};
    auto process = LocalProcess::create(recorder);
    // Descriptors of the parent (this test binary holds several) must not leak into the child.
    process->startProcess("/bin/sh",
                          {"-c", "stty size; ls /proc/self/fd | sort -n | tr '\\n' ' '"});
    ASSERT_TRUE(eventuallyTrue([&] { return recorder->terminations > 0; }));
    ASSERT_TRUE(eventuallyTrue([&] { return recorder->output.find("2 3") != std::string::npos; }));
    EXPECT_NE(recorder->output.find("33 101"), std::string::npos) << recorder->output;
    // ls itself opens one descriptor (3) for the listing.
    EXPECT_NE(recorder->output.find("0 1 2 3 "), std::string::npos) << recorder->output;
    EXPECT_EQ(recorder->output.find("0 1 2 3 4"), std::string::npos) << recorder->output;
}

TEST(LocalProcessTest, EnvironmentKeepsTheLastValueOfEachName) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"A=1", "B=2"}, {"A=1", "B=2"}},
        {{"A=1", "B=2", "A=3"}, {"A=3", "B=2"}},
        {{"LANG=en_US.UTF-8", "LANG=ja_JP.UTF-8", "X="}, {"LANG=ja_JP.UTF-8", "X="}},
        {{"NOEQUALS", "NOEQUALS"}, {"NOEQUALS"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PseudoTerminalHelpers::deduplicatedEnvironment(c.given), c.expected);

    auto recorder = std::make_shared<ProcessRecorder>();
    auto process = LocalProcess::create(recorder);
    process->startProcess(
        "/bin/sh", {"-c", "echo \"[$PV_X]\"; env | grep -c '^PV_X='"},
        std::vector<std::string>{"PV_X=first", "PATH=/usr/bin:/bin", "PV_X=second"});
    ASSERT_TRUE(eventuallyTrue([&] { return recorder->terminations > 0; }));
    ASSERT_TRUE(eventuallyTrue([&] { return recorder->output.find("\n1") != std::string::npos; }));
    EXPECT_NE(recorder->output.find("[second]"), std::string::npos) << recorder->output;
}

TEST(LocalProcessTest, Utf8LocaleChoosesIutf8) {
    struct Case {
        std::vector<std::string> environment;
        bool utf8;
    };
    const Case cases[] = {
        {{"LANG=en_US.UTF-8"}, true},
        {{"LANG=C.utf8"}, true},
        {{"LANG=en_US.UTF-8", "LC_ALL=C"}, false},
        {{"LC_ALL=", "LC_CTYPE=de_DE.UTF-8", "LANG=C"}, true},
        {{"LANG=POSIX"}, false},
        {{}, false},
    };
    for (const Case &c : cases) {
        std::string names;
        for (const std::string &e : c.environment)
            names += e + " ";
        EXPECT_EQ(PseudoTerminalHelpers::environmentIsUtf8(c.environment), c.utf8) << names;
    }
}

TEST(LocalProcessTest, ChildGetsSaneSettingsAndErasesWholeCharacters) {
    struct Case {
        const char *lang;
        bool iutf8;
    };
    for (const Case c : {Case{"C.UTF-8", true}, Case{"C", false}}) {
        SCOPED_TRACE(c.lang);
        auto recorder = std::make_shared<ProcessRecorder>();
        auto process = LocalProcess::create(recorder);
        process->startProcess(
            "/bin/sh", {"-c", "stty -a; exit 0"},
            std::vector<std::string>{"PATH=/usr/bin:/bin", std::string("LANG=") + c.lang});
        ASSERT_TRUE(eventuallyTrue([&] { return recorder->terminations > 0; }));
        eventuallyTrue([&] { return recorder->output.find("iutf8") != std::string::npos; });
        const std::string &settings = recorder->output;
        std::set<std::string> words;
        std::istringstream tokens(settings);
        for (std::string word; tokens >> word;)
            words.insert(word);
        auto has = [&](const std::string &flag) { return words.count(flag) > 0; };
        EXPECT_EQ(has("iutf8"), c.iutf8) << settings;
        EXPECT_EQ(has("-iutf8"), !c.iutf8) << settings;
        for (const char *flag : {"icanon", "echo", "isig", "icrnl", "onlcr", "cs8", "echoe"})
            EXPECT_TRUE(has(flag)) << flag << "\n" << settings;
        EXPECT_NE(settings.find("erase = ^?"), std::string::npos) << settings;
    }

    // Typed "日本", Backspace, "x": the program reads "日x".
    auto recorder = std::make_shared<ProcessRecorder>();
    auto process = LocalProcess::create(recorder);
    process->startProcess("/bin/sh", {"-c", "stty -echo; head -n 1 | od -An -tx1"},
                          std::vector<std::string>{"PATH=/usr/bin:/bin", "LANG=C.UTF-8"});
    eventuallyTrue([] { return false; }, 300);
    process->send(std::string_view("\xe6\x97\xa5\xe6\x9c\xac\x7fx\n"));
    ASSERT_TRUE(eventuallyTrue([&] { return recorder->terminations > 0; }));
    eventuallyTrue([&] { return recorder->output.find("0a") != std::string::npos; });
    EXPECT_NE(recorder->output.find("e6 97 a5 78 0a"), std::string::npos) << recorder->output;
}

TEST(LocalProcessTest, UserShellIsRunnable) {
    const std::string shell = PseudoTerminalHelpers::userShell();
    EXPECT_FALSE(shell.empty());
    EXPECT_EQ(::access(shell.c_str(), X_OK), 0) << shell;
}

TEST(LocalProcessTest, FloodArrivesWholeThroughTheMainQueue) {
    // The pseudo-terminal's output processing is switched off so that the count compares with
    // the same program writing to a pipe.
    const std::size_t expected = pipeByteCount("seq 1 3000000");
    auto recorder = std::make_shared<ProcessRecorder>();
    auto process = LocalProcess::create(recorder);
    process->startProcess("/bin/sh", {"-c", "stty -opost -echo; exec seq 1 3000000"});
    EXPECT_TRUE(eventuallyTrue([&] { return recorder->received >= expected; }, 20000));
    eventuallyTrue([&] { return !process->running() && recorder->terminations > 0; });
    EXPECT_EQ(recorder->received, expected);
    EXPECT_EQ(recorder->exitCode, 0);
}

TEST(LocalProcessTest, ChunksHandedOverWholeKeepEveryByteInOrder) {
    // Reads of every size land in the chunk queue: small ones share a chunk, large ones get one
    // of their own; either way the delegate sees the bytes the program wrote, in order, and no
    // chunk larger than one read.
    std::string expected;
    for (int i = 1; i <= 300000; ++i)
        expected += std::to_string(i) + '\n';
    auto recorder = std::make_shared<ProcessRecorder>();
    recorder->keepAll = true;
    auto process = LocalProcess::create(recorder);
    process->startProcess("/bin/sh", {"-c", "stty -opost -echo; exec seq 1 300000"});
    ASSERT_TRUE(eventuallyTrue([&] { return recorder->terminations > 0; }, 20000));
    ASSERT_TRUE(eventuallyTrue([&] { return recorder->received >= expected.size(); }, 5000));
    EXPECT_EQ(recorder->output.size(), expected.size());
    EXPECT_TRUE(recorder->output == expected) << "bytes lost, doubled or reordered";
    EXPECT_GT(recorder->largestChunk, 0u);
    EXPECT_LE(recorder->largestChunk, LocalProcess::readSize);
}

TEST(LocalProcessTest, ReadingPausesAtFourMebibytesUntilConsumptionReachesOne) {
    auto recorder = std::make_shared<ProcessRecorder>();
    recorder->consume = false;
    auto process = LocalProcess::create(recorder);
    process->startProcess("/bin/sh", {"-c", "stty -opost -echo; exec seq 1 3000000"});
    ASSERT_TRUE(eventuallyTrue([&] { return process->readSuspendedForBackpressure(); }, 20000));
    // Deliveries are drained on the main queue; let the last of them arrive.
    eventuallyTrue([&] {
        std::size_t heldBytes = 0;
        for (auto &h : recorder->held)
            heldBytes += h.first;
        return heldBytes == process->pendingBytes();
    });
    const std::size_t paused = process->pendingBytes();
    EXPECT_GE(paused, LocalProcess::pendingHighWaterBytes);
    EXPECT_LT(paused, std::size_t(4.2 * 1024 * 1024));
    eventuallyTrue([] { return false; }, 200);
    EXPECT_EQ(process->pendingBytes(), paused) << "reading went on while paused";

    std::size_t outstanding = paused;
    std::size_t next = 0;
    while (outstanding > LocalProcess::pendingLowWaterBytes) {
        ASSERT_LT(next, recorder->held.size());
        EXPECT_TRUE(process->readSuspendedForBackpressure()) << outstanding;
        outstanding -= recorder->held[next].first;
        recorder->held[next++].second();
    }
    EXPECT_FALSE(process->readSuspendedForBackpressure()) << outstanding;
    EXPECT_TRUE(eventuallyTrue([&] { return process->pendingBytes() > outstanding; }))
        << "reading did not resume";
    process->terminate();
}

TEST(LocalProcessTest, OutputLeftWhenTheChildExitsDuringAPauseIsDeliveredBeforeItsEnd) {
    // Reading pauses a little below the end of this output; the child writes the rest into the
    // pseudo-terminal and exits while nothing reads. Its end is reported only after the rest:
    // what the delegate writes on hearing of the end (a notice) must land after the output.
    constexpr std::size_t total = 4200000;
    auto recorder = std::make_shared<ProcessRecorder>();
    recorder->consume = false;
    auto process = LocalProcess::create(recorder);
    process->startProcess("/bin/sh", {"-c", "stty -opost -echo; exec head -c " +
                                                std::to_string(total) + " /dev/zero"});
    ASSERT_TRUE(eventuallyTrue([&] { return process->readSuspendedForBackpressure(); }, 10000));
    ASSERT_TRUE(eventuallyTrue([&] { return reaped(process->shellPid()); }, 10000));
    eventuallyTrue([] { return false; }, 300);
    EXPECT_EQ(recorder->terminations, 0) << "the end was reported before the output it follows";
    EXPECT_TRUE(eventuallyTrue(
        [&] {
            for (std::size_t i = 0; i < recorder->held.size(); ++i)
                if (recorder->held[i].second) {
                    auto consume = std::move(recorder->held[i].second);
                    recorder->held[i].second = nullptr;
                    consume();
                }
            return recorder->terminations > 0;
        },
        10000));
    EXPECT_EQ(recorder->receivedAtEnd, total);
    EXPECT_EQ(recorder->received, total);
    EXPECT_EQ(recorder->exitCode, 0);
}

namespace {

// A read sink as a terminal host would be: it takes chunks on whatever thread hands them over
// and keeps them, with their consumption callbacks, under its own lock.
struct SinkRecorder {
    std::mutex lock;
    std::string output;
    std::set<std::thread::id> threads;
    std::vector<std::pair<std::size_t, std::function<void()>>> held;
    bool consume = true;

    LocalProcess::ReadSink sink() {
        return [this](std::vector<std::uint8_t> chunk, std::function<void()> onConsumed) {
            {
                std::lock_guard guard(lock);
                output.append(chunk.begin(), chunk.end());
                threads.insert(std::this_thread::get_id());
                if (!consume) {
                    held.emplace_back(chunk.size(), std::move(onConsumed));
                    return;
                }
            }
            onConsumed();
        };
    }
    std::size_t size() {
        std::lock_guard guard(lock);
        return output.size();
    }
};

// Waits without serving the main thread's event loop: what arrives comes from elsewhere.
template <class Condition> bool eventuallyTrueOffMain(Condition &&condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A child that prints the numbers 1 to `seqCount` with the terminal's output processing off,
// and what it prints.
constexpr int seqCount = 200000;
const std::vector<std::string> seqChild = {"-c", "stty -opost -echo; exec seq 1 " +
                                                     std::to_string(seqCount)};
std::string seqOutput() {
    std::string expected;
    for (int i = 1; i <= seqCount; ++i)
        expected += std::to_string(i) + '\n';
    return expected;
}

// A process whose reads go to `sink`, its end to `recorder`.
std::shared_ptr<LocalProcess> sinkProcess(const std::shared_ptr<ProcessRecorder> &recorder,
                                          SinkRecorder &sink) {
    auto process = LocalProcess::create(recorder);
    process->setReadSink(sink.sink());
    return process;
}

} // namespace

TEST(LocalProcessTest, AReadSinkTakesEveryByteInOrderWhileTheMainThreadRunsNothing) {
    const std::string expected = seqOutput();
    auto recorder = std::make_shared<ProcessRecorder>();
    SinkRecorder sink;
    auto process = sinkProcess(recorder, sink);
    process->startProcess("/bin/sh", seqChild);
    ASSERT_TRUE(eventuallyTrueOffMain([&] { return sink.size() >= expected.size(); }, 20000))
        << sink.size() << " of " << expected.size() << " bytes";
    {
        std::lock_guard guard(sink.lock);
        EXPECT_TRUE(sink.output == expected) << "bytes lost, doubled or reordered";
        EXPECT_EQ(sink.threads.count(std::this_thread::get_id()), 0u);
    }
    EXPECT_EQ(recorder->received, 0u) << "the sink's bytes also went to the delegate";
    // The end still comes through the delivery queue, after the output.
    ASSERT_TRUE(eventuallyTrue([&] { return recorder->terminations > 0; }, 5000));
    EXPECT_EQ(recorder->exitCode, 0);
    EXPECT_EQ(process->pendingBytes(), 0u);
}

TEST(LocalProcessTest, AReadSinkThatDoesNotConsumePausesReadingUntilItCatchesUp) {
    auto recorder = std::make_shared<ProcessRecorder>();
    SinkRecorder sink;
    sink.consume = false;
    auto process = sinkProcess(recorder, sink);
    process->startProcess("/bin/sh", {"-c", "stty -opost -echo; exec seq 1 3000000"});
    ASSERT_TRUE(
        eventuallyTrueOffMain([&] { return process->readSuspendedForBackpressure(); }, 20000));
    const std::size_t paused = process->pendingBytes();
    EXPECT_GE(paused, LocalProcess::pendingHighWaterBytes);
    EXPECT_LT(paused, LocalProcess::pendingHighWaterBytes + LocalProcess::readSize);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sink.size(), paused) << "reading went on while paused";

    std::vector<std::pair<std::size_t, std::function<void()>>> held;
    {
        std::lock_guard guard(sink.lock);
        held.swap(sink.held);
    }
    std::size_t outstanding = paused;
    std::size_t next = 0;
    while (outstanding > LocalProcess::pendingLowWaterBytes) {
        ASSERT_LT(next, held.size());
        EXPECT_TRUE(process->readSuspendedForBackpressure()) << outstanding;
        outstanding -= held[next].first;
        held[next++].second();
    }
    EXPECT_FALSE(process->readSuspendedForBackpressure()) << outstanding;
    EXPECT_TRUE(eventuallyTrueOffMain([&] { return sink.size() > paused; }, 5000))
        << "reading did not resume";
    // Terminated, the process hands the sink nothing more, also from a read in flight.
    process->terminate();
    const std::size_t atTerminate = sink.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sink.size(), atTerminate) << "the sink was fed after terminate";
}

namespace {

// A read gate the test opens and closes; it counts the reads that passed it. The gate the process
// holds shares its state: the process's reading thread may still pass it after the test's end.
struct TestReadGate {
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool closed = true;
        int waiting = 0;
        int passed = 0;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    LocalProcess::ReadGate gate() {
        return [s = state] {
            std::unique_lock guard(s->lock);
            ++s->waiting;
            s->changed.notify_all();
            s->changed.wait(guard, [&] { return !s->closed; });
            --s->waiting;
            ++s->passed;
        };
    }
    void set(bool close) {
        {
            std::lock_guard guard(state->lock);
            state->closed = close;
        }
        state->changed.notify_all();
    }
    bool readerWaits() {
        std::unique_lock guard(state->lock);
        return state->changed.wait_for(guard, std::chrono::seconds(10),
                                       [&] { return state->waiting > 0; });
    }
    int passed() {
        std::lock_guard guard(state->lock);
        return state->passed;
    }
};

// The numbers child started behind a read gate, closed at first, its reads going to a sink.
struct GatedSeqChild {
    std::shared_ptr<ProcessRecorder> recorder = std::make_shared<ProcessRecorder>();
    SinkRecorder sink;
    TestReadGate gate;
    std::shared_ptr<LocalProcess> process = sinkProcess(recorder, sink);

    GatedSeqChild() {
        process->setReadGate(gate.gate());
        process->startProcess("/bin/sh", seqChild);
    }
    // The sink is this object's: once terminated, the process feeds it nothing more, also from
    // a read in flight. The held reader is let go.
    ~GatedSeqChild() {
        process->terminate();
        gate.set(false);
    }
};

} // namespace

TEST(LocalProcessTest, AClosedReadGateLeavesTheOutputInTheTerminalAndLosesNone) {
    const std::string expected = seqOutput();
    GatedSeqChild child;
    auto &[recorder, sink, gate, process] = child;
    ASSERT_TRUE(gate.readerWaits());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink.size(), 0u) << "read past a closed gate";
    // Opened and closed again and again, as keys in another terminal come and are echoed.
    for (int round = 0; round < 20; ++round) {
        gate.set(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gate.set(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    gate.set(false);
    ASSERT_TRUE(eventuallyTrueOffMain([&] { return sink.size() >= expected.size(); }, 20000))
        << sink.size() << " of " << expected.size() << " bytes";
    std::lock_guard guard(sink.lock);
    EXPECT_TRUE(sink.output == expected) << "bytes lost, doubled or reordered";
    EXPECT_GT(gate.passed(), 1);
}

TEST(LocalProcessTest, TerminateDoesNotWaitForAHeldReaderAndNothingFollowsIt) {
    GatedSeqChild child;
    auto &[recorder, sink, gate, process] = child;
    ASSERT_TRUE(gate.readerWaits());
    // The owner is not kept waiting by its own held reader: terminate returns while the gate
    // still holds it. (Should it wait, a watchdog opens the gate after ten seconds, so that the
    // fault fails here rather than hanging.)
    std::atomic<bool> returned{false}, openedByWatchdog{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 1000 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!returned) {
            openedByWatchdog = true;
            gate.set(false);
        }
    });
    process->terminate();
    returned = true;
    watchdog.join();
    EXPECT_FALSE(openedByWatchdog) << "terminate waited for its held reader";
    gate.set(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sink.size(), 0u) << "read after terminate";
    EXPECT_EQ(gate.passed(), 1);
}

TEST(LocalProcessTest, AClosedReadSinkHearsNothingOfAJobLeftWritingAfterTheChildEnded) {
    // The child ends soon; the job it leaves behind writes later. The owner closes the sink
    // after the end is reported, as a terminal closing then does, and hears nothing more.
    auto recorder = std::make_shared<ProcessRecorder>();
    SinkRecorder sink;
    auto process = sinkProcess(recorder, sink);
    process->startProcess("/bin/sh", {"-c", "stty -echo; (trap '' HUP; sleep 0.8; echo later) & "
                                            "sleep 0.2; exit 0"});
    ASSERT_TRUE(eventuallyTrue([&] { return recorder->terminations > 0; }, 2500));
    ASSERT_FALSE(process->running());
    process->closeReadSink();
    const std::size_t heard = sink.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ(sink.size(), heard) << "read after the sink was closed";
}

TEST(LocalProcessTest, AJobLeftHoldingTheTerminalDoesNotHoldBackTheChildsEnd) {
    // The background job ignores the hang-up and keeps the terminal open for three seconds
    // after the child ends: the end is reported long before, after what the child wrote, and
    // what the job writes later still arrives.
    auto recorder = std::make_shared<ProcessRecorder>();
    auto process = LocalProcess::create(recorder);
    process->startProcess("/bin/sh", {"-c", "stty -echo; (trap '' HUP; sleep 3; echo later) & "
                                            "sleep 0.3; echo first; exit 4"});
    ASSERT_TRUE(eventuallyTrue([&] { return recorder->terminations > 0; }, 2500));
    EXPECT_EQ(recorder->exitCode, 4);
    EXPECT_EQ(recorder->receivedAtEnd, std::string("first\r\n").size());
    EXPECT_TRUE(
        eventuallyTrue([&] { return recorder->output.find("later") != std::string::npos; }, 5000))
        << recorder->output;
    EXPECT_EQ(recorder->terminations, 1);
}

namespace {

// A terminal on a process with nothing between them: what the terminal answers is written to
// the child, what the child prints is parsed. Answers are counted, never kept.
class AnsweringTerminal : public TerminalDelegate, public LocalProcessDelegate {
public:
    void send(Terminal &, std::span<const std::uint8_t> data) override {
        ++answers;
        if (auto p = process.lock())
            p->send(data);
    }
    void processTerminated(LocalProcess &, std::optional<std::int32_t>) override { ended = true; }
    void dataReceived(std::span<const std::uint8_t> slice) override { terminal->feed(slice); }
    WindowSize getWindowSize() override { return {25, 80, 0, 0}; }

    std::unique_ptr<Terminal> terminal;
    std::weak_ptr<LocalProcess> process;
    std::size_t answers = 0;
    bool ended = false;
};

std::size_t residentBytes() {
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    unsigned long size = 0, resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu %lu", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return std::size_t(resident) * std::size_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

TEST(LocalProcessTest, InputOfEverySizeReachesTheChildWholeAndInOrder) {
    // Single keys go to the descriptor at once, large pastes fill the terminal's input buffer and
    // wait for the writer: mixed, the child still reads every byte in the order sent.
    constexpr std::size_t total = 200000;
    auto recorder = std::make_shared<ProcessRecorder>();
    auto process = LocalProcess::create(recorder);
    process->startProcess("/bin/sh", {"-c", "stty raw -echo; printf 'ready\\n'; "
                                            "head -c " +
                                                std::to_string(total) + " | md5sum"});
    ASSERT_TRUE(
        eventuallyTrue([&] { return recorder->output.find("ready") != std::string::npos; }, 10000));
    std::string sent;
    const std::size_t sizes[] = {1, 3000, 1, 1, 60000, 17};
    for (std::size_t i = 0; sent.size() < total; ++i) {
        std::string piece;
        const std::size_t size = std::min(sizes[i % std::size(sizes)], total - sent.size());
        for (std::size_t k = 0; k < size; ++k)
            piece += char('a' + (sent.size() + k) % 26);
        piece[0] = char('A' + i % 26); // each send starts with a mark of its own
        process->send(piece);
        sent += piece;
    }
    const std::string digest =
        QCryptographicHash::hash(QByteArray::fromStdString(sent), QCryptographicHash::Md5)
            .toHex()
            .toStdString();
    ASSERT_TRUE(eventuallyTrue([&] { return recorder->terminations > 0; }, 20000));
    EXPECT_NE(recorder->output.find(digest), std::string::npos) << recorder->output;
}

TEST(LocalProcessTest, AnswersToAProgramThatDoesNotReadAreBounded) {
    auto view = std::make_shared<AnsweringTerminal>();
    view->terminal = std::make_unique<Terminal>(view, TerminalOptions{});
    auto process = LocalProcess::create(view);
    view->process = process;
    const std::size_t before = residentBytes();
    // Asks for the cursor position forever and never reads the answers.
    process->startProcess("/bin/sh", {"-c", "exec yes \"$(printf '\\033[6n')\""},
                          std::vector<std::string>{"PATH=/usr/bin:/bin", "LANG=C.UTF-8"});
    ASSERT_TRUE(eventuallyTrue([&] { return view->answers >= 1000000; }, 60000)) << view->answers;
    EXPECT_LE(process->pendingWriteBytes(), LocalProcess::maxPendingWriteBytes);
    EXPECT_LT(residentBytes(), before + 50u * 1024 * 1024)
        << "grew by " << (residentBytes() - before) / 1024 << " KiB";
    ::kill(process->shellPid(), SIGKILL);
    EXPECT_TRUE(eventuallyTrue([&] { return process->pendingWriteBytes() == 0; }, 10000))
        << process->pendingWriteBytes();
}
