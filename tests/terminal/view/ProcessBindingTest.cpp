#include "terminal/view/ProcessBinding.h"

#include "EventuallyTrue.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/RenderSnapshot.h"
#include "terminal/core/Terminal.h"
#include "terminal/core/TerminalState.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace pictavo::term;
using pictavo::test::eventuallyTrue;

namespace {

std::string screen(ProcessBinding &binding) {
    return binding.host().stateLock().withLock([&] {
        Terminal &t = binding.terminal();
        std::string out;
        for (std::int64_t r = 0; r < t.rows(); ++r)
            out +=
                t.translateBufferLineToString(t.activeBuffer(), t.getTopVisibleRow() + r, 0, -1) +
                "\n";
        return out;
    });
}

std::shared_ptr<ProcessBinding> makeBinding() {
    ProcessBinding::Setup setup;
    setup.cellSize = QSizeF(7.5, 15);
    setup.backingScale = 2;
    return ProcessBinding::create(setup);
}

} // namespace

TEST(ProcessBinding, WindowSizeOfAGrid) {
    struct Case {
        std::int64_t cols, rows;
        std::optional<QSizeF> cell;
        double scale;
        WindowSize expected;
    };
    const Case cases[] = {
        {80, 25, QSizeF(7.5, 15), 2, {25, 80, 1200, 750}},
        {80, 25, std::nullopt, 2, {25, 80, 0, 0}},
        {70'000, 25, QSizeF(7.5, 15), 1, {25, 65535, 65535, 375}},
        {-3, 25, QSizeF(7.5, 15), 1, {25, 0, 0, 375}},
        {3, 2, QSizeF(7.3, 15.5), 1, {2, 3, 21, 31}},
    };
    for (const Case &c : cases) {
        const WindowSize got = ProcessBinding::windowSize(c.cols, c.rows, c.cell, c.scale);
        EXPECT_EQ(std::tuple(got.rows, got.cols, got.pixelWidth, got.pixelHeight),
                  std::tuple(c.expected.rows, c.expected.cols, c.expected.pixelWidth,
                             c.expected.pixelHeight))
            << c.cols << " x " << c.rows;
    }
}

TEST(ProcessBinding, ChildSeesTheGridAndItsResize) {
    auto binding = makeBinding();
    std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
    binding->onSizeChanged = [&](std::int64_t c, std::int64_t r) { sizes.emplace_back(c, r); };

    // Before the child runs a resize reaches neither the pseudo-terminal nor the client.
    // The generation the terminal has reached is written under the host lock.
    auto applied = [&] {
        return binding->host().stateLock().withLock(
            [&] { return binding->host().appliedResizeGeneration; });
    };
    binding->sizer().resize(90, 20);
    ASSERT_TRUE(eventuallyTrue([&] { return applied() == 1; }));
    binding->sizer().resize(80, 25);
    ASSERT_TRUE(eventuallyTrue([&] { return applied() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sizes.empty());

    binding->startProcess("/bin/sh", {"-c", "stty size; read x; stty size; read y"});
    ASSERT_TRUE(eventuallyTrue([&] { return screen(*binding).find("25 80") != std::string::npos; }))
        << screen(*binding);
    binding->sizer().resize(100, 30);
    // The earlier resize's report may still arrive once the child runs; it carries the size
    // at delivery, so the last report must end at the new grid.
    EXPECT_TRUE(eventuallyTrue([&] {
        return !sizes.empty() && sizes.back() == std::pair<std::int64_t, std::int64_t>{100, 30};
    })) << (sizes.empty() ? 0 : sizes.back().first);
    const std::uint8_t newline[] = {'\n'};
    binding->sendInput(newline);
    EXPECT_TRUE(eventuallyTrue([&] {
        return screen(*binding).find("30 100") != std::string::npos;
    })) << screen(*binding);
}

TEST(ProcessBinding, InputBytesReachTheChild) {
    auto binding = makeBinding();
    binding->startProcess("/bin/sh", {"-c", "stty raw -echo; head -c 4 | od -An -tx1"});
    // Wait for the raw mode before typing: the shell prints nothing until then.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint8_t keys[] = {0x03, 0x1B, '[', 'A'};
    binding->sendInput(keys);
    EXPECT_TRUE(eventuallyTrue([&] {
        return screen(*binding).find("03 1b 5b 41") != std::string::npos;
    })) << screen(*binding);
}

// The program's output is parsed while the main thread is busy elsewhere (drawing another
// terminal, say): only the presentation of it waits for the main thread.
TEST(ProcessBinding, OutputIsParsedWhileTheMainThreadRunsNothing) {
    auto binding = makeBinding();
    binding->startProcess("/bin/sh", {"-c", "stty raw -echo; echo parsed off main; exec cat"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (screen(*binding).find("parsed off main") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(screen(*binding).find("parsed off main"), std::string::npos) << screen(*binding);
    // Typed bytes echo back the same way, in the order typed.
    const std::string typed = "abcdefghij";
    for (char c : typed)
        binding->sendInput(std::span(reinterpret_cast<const std::uint8_t *>(&c), 1));
    const auto echoed = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (screen(*binding).find(typed) == std::string::npos &&
           std::chrono::steady_clock::now() < echoed)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(screen(*binding).find(typed), std::string::npos) << screen(*binding);
}

TEST(ProcessBinding, ClipboardTextFromTheProgramIsBounded) {
    auto binding = makeBinding();
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard);
    clipboard->setText("before");
    struct Case {
        const char *name;
        std::vector<std::uint8_t> content;
        bool accepted;
    };
    std::vector<std::uint8_t> atLimit(ProcessBinding::clipboardCopyByteLimit, 'x');
    std::vector<std::uint8_t> overLimit(ProcessBinding::clipboardCopyByteLimit + 1, 'y');
    const Case cases[] = {
        {"invalid UTF-8", {'a', 0xC3, 0x28}, false},
        {"one byte over", overLimit, false},
        {"at the limit", atLimit, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = clipboard->text();
        binding->clipboardCopy(binding->terminal(), c.content);
        QCoreApplication::processEvents();
        if (c.accepted)
            EXPECT_EQ(clipboard->text().size(), qsizetype(c.content.size()));
        else
            EXPECT_EQ(clipboard->text(), before);
    }
    EXPECT_FALSE(binding->clipboardRead(binding->terminal()));
}

namespace {

// What another X client reads from the clipboard; the event loop keeps running so that this
// process can answer as the selection's owner.
std::optional<QByteArray> readClipboardWithXclip() {
    QProcess xclip;
    xclip.start("xclip", {"-o", "-selection", "clipboard"});
    if (!eventuallyTrue([&] { return xclip.state() == QProcess::NotRunning; }, 30000))
        return std::nullopt;
    return xclip.readAllStandardOutput();
}

// A shell command that sets the clipboard to `size` bytes of "x" through the escape sequence,
// then prints `marker`.
std::string copyCommand(std::size_t size, const std::string &marker) {
    return "{ printf '\\033]52;c;'; head -c " + std::to_string(size) +
           " /dev/zero | tr '\\0' x | base64 -w0; printf '\\007'; }; echo " + marker + "; sleep 30";
}

} // namespace

TEST(ProcessBinding, ProgramSetsTheClipboardOfOtherClients) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    QClipboard *clipboard = QGuiApplication::clipboard();
    struct Case {
        std::size_t size;
        bool reaches;
    };
    const Case cases[] = {{ProcessBinding::clipboardCopyByteLimit, true},
                          {ProcessBinding::clipboardCopyByteLimit + 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        clipboard->setText("before");
        ASSERT_EQ(readClipboardWithXclip(), QByteArray("before"));
        auto binding = makeBinding();
        binding->startProcess("/bin/sh",
                              {"-c", copyCommand(c.size, "copied-" + std::to_string(c.size))});
        ASSERT_TRUE(eventuallyTrue(
            [&] { return screen(*binding).find("copied-") != std::string::npos; }, 60000));
        // The clipboard is set on the main thread after the slice that carried it: let those
        // tasks run before another client asks.
        if (c.reaches) {
            ASSERT_TRUE(eventuallyTrue(
                [&] { return clipboard->text().size() == qsizetype(c.size); }, 30000));
        } else {
            const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            eventuallyTrue([&] { return std::chrono::steady_clock::now() > settle; });
        }
        const auto seen = readClipboardWithXclip();
        ASSERT_TRUE(seen);
        if (c.reaches)
            EXPECT_EQ(*seen, QByteArray(qsizetype(c.size), 'x'));
        else
            EXPECT_EQ(*seen, QByteArray("before"));
    }
}

TEST(ProcessBinding, ProgramPaletteChangesRedrawInTheNewColour) {
    auto binding = makeBinding();
    int displays = 0;
    binding->onDisplay = [&] { ++displays; };
    const Attribute red(Attribute::Color::ansi256(1), Attribute::Color::defaultColor());
    const QColor before = binding->style().styles().style(red, false).foreground;
    const std::string osc = "\x1b]4;1;rgb:12/34/56\x1b\\";
    binding->dataReceived(
        std::span(reinterpret_cast<const std::uint8_t *>(osc.data()), osc.size()));
    ASSERT_TRUE(eventuallyTrue(
        [&] { return binding->style().styles().style(red, false).foreground != before; }));
    EXPECT_EQ(binding->style().styles().style(red, false).foreground, QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(eventuallyTrue([&] { return displays > 0; }));
}

// Run under ThreadSanitizer as well: the parser thread floods the terminal while the main thread
// resizes it, reads its text and builds rows.
TEST(ProcessBinding, FloodWithResizesAndReads) {
    auto binding = makeBinding();
    bool ended = false;
    binding->onTerminated = [&](std::optional<std::int32_t>) { ended = true; };
    binding->startProcess("/bin/sh", {"-c", "seq 1 200000; printf '\\033[31mred\\033[0m\\n'"});
    RenderCell x;
    x.code = 'x';
    x.character = std::u32string(1, U'x');
    const std::vector<RenderCell> cells(80, x);
    int round = 0;
    std::size_t textRead = 0;
    ASSERT_TRUE(eventuallyTrue(
        [&] {
            ++round;
            binding->sizer().resize(round % 2 ? 100 : 80, round % 3 ? 30 : 25);
            textRead += binding->host().stateLock().withLock([&] {
                Terminal &t = binding->terminal();
                return t.translateBufferLineToString(t.activeBuffer(), t.getTopVisibleRow(), 0, -1)
                    .size();
            });
            binding->style().rows().build(0, cells, std::nullopt, 80);
            return ended && !binding->host().isParserBusy();
        },
        60000));
    EXPECT_GT(textRead, 0u);
    EXPECT_TRUE(eventuallyTrue([&] {
        return screen(*binding).find("200000") != std::string::npos;
    })) << screen(*binding);
}

// A cell size set just before a resize survives it: each submission to the parser thread carries
// the view's own metrics, so the later one cannot write back the host's older copy.
TEST(ProcessBinding, CellSizeSurvivesAResizeRightAfterIt) {
    ProcessBinding::Setup setup;
    auto binding = ProcessBinding::create(setup);
    auto applied = [&] {
        return binding->host().stateLock().withLock(
            [&] { return binding->host().appliedResizeGeneration; });
    };
    for (int round = 1; round <= 20; ++round) {
        const QSizeF cell(7 + round % 3, 14 + round % 2);
        binding->setCellSize(cell, 2);
        binding->sizer().resize(80 + round, 25);
        ASSERT_TRUE(eventuallyTrue([&] { return applied() == std::uint64_t(round); }));
        const auto px = binding->host().uiCache().cellSizePx();
        ASSERT_TRUE(px.has_value()) << "round " << round;
        EXPECT_EQ(*px, (std::pair<std::int64_t, std::int64_t>{std::int64_t(cell.width() * 2),
                                                              std::int64_t(cell.height() * 2)}))
            << "round " << round;
    }
}

// A program that starts a synchronized update and never ends it: the frame is shown when the
// terminal gives up waiting, without further output to carry it. The time-out is held here: the
// frame stays held until it fires, and then goes through the host to the screen.
TEST(ProcessBinding, ASynchronizedUpdateLeftOpenIsShownWhenItTimesOut) {
    auto binding = makeBinding();
    int displays = 0;
    binding->onDisplay = [&] { ++displays; };
    struct HeldTimeout {
        std::mutex mutex;
        std::vector<double> delays;
        std::function<void()> action;
    };
    auto held = std::make_shared<HeldTimeout>();
    TerminalHooks &hooks = binding->terminal().hooks();
    const auto hostSchedule = hooks.scheduleHook;
    const auto hostCancel = hooks.cancelScheduleHook;
    ASSERT_TRUE(hostSchedule && hostCancel);
    // Tokens of held time-outs are the test's own, far above the host's.
    constexpr std::uint64_t heldToken = std::uint64_t(1) << 62;
    hooks.scheduleHook = [held](double after, std::function<void()> action) {
        std::lock_guard lock(held->mutex);
        held->delays.push_back(after);
        held->action = std::move(action);
        return heldToken;
    };
    hooks.cancelScheduleHook = [held, hostCancel](std::uint64_t token) {
        if (token != heldToken) {
            hostCancel(token);
            return;
        }
        std::lock_guard lock(held->mutex);
        held->action = nullptr;
    };
    const auto delays = [held] {
        std::lock_guard lock(held->mutex);
        return held->delays;
    };
    const auto active = [&] {
        return binding->host().stateLock().withLock(
            [&] { return binding->terminal().isSynchronizedOutputActive(); });
    };

    const std::string bytes = "\x1b[?2026hheld";
    binding->dataReceived(
        std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
    ASSERT_TRUE(eventuallyTrue([&] { return screen(*binding).find("held") != std::string::npos; }));
    ASSERT_TRUE(eventuallyTrue([&] { return !delays().empty(); }))
        << "the update's time-out was never set";
    EXPECT_EQ(delays(), std::vector<double>{1.0}) << "the terminal waits a second for the end";
    // Held while the update lasts: nothing but its time-out ends it.
    const int before = displays;
    eventuallyTrue([] { return false; }, 200);
    EXPECT_TRUE(active()) << "the update ended before its time-out";
    EXPECT_EQ(displays, before) << "the held frame was shown while the update lasted";

    // The time-out fires, through the host's own timers (armed at once, due at once), as it
    // would have after its delay.
    std::function<void()> fire;
    {
        std::lock_guard lock(held->mutex);
        fire = std::move(held->action);
    }
    ASSERT_TRUE(fire);
    hostSchedule(0, std::move(fire));
    binding->host().executor().submit(
        [host = binding->host().shared_from_this()] { host->flushScheduled(); });
    EXPECT_TRUE(eventuallyTrue([&] { return !active(); }, 3000)) << "the time-out ended nothing";
    EXPECT_TRUE(eventuallyTrue([&] { return displays > before; }, 1000))
        << "the held frame is never shown";
}

namespace {

// The main thread's queue as the test drains it: tasks posted from the parser thread wait here.
class HeldMainQueue final : public MainQueue {
public:
    bool isMainThread() const override { return true; }
    void post(std::function<void()> work) override {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(work));
    }
    void postAfter(std::uint64_t, std::function<void()> work) override { post(std::move(work)); }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return tasks.size();
    }
    void runAll() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mutex);
            now.swap(tasks);
        }
        for (auto &task : now)
            task();
    }

    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
};

} // namespace

// Output parsed while the main thread is busy reaches it as one task, not one per slice, and
// the terminal holds every line in order.
TEST(ProcessBinding, SlicesParsedWhileTheMainThreadIsBusyArePresentedOnce) {
    HeldMainQueue queue;
    ProcessBinding::Setup setup;
    setup.cellSize = QSizeF(7.5, 15);
    setup.queue = &queue;
    auto binding = ProcessBinding::create(setup);
    int presented = 0;
    binding->onSliceEnded = [&](const FeedSlice::Outcome &) { ++presented; };
    int line = 0;
    for (int round = 0; round < 2; ++round) {
        std::string text;
        for (const int end = line + 20000; line < end;)
            text += "line " + std::to_string(++line) + "\r\n";
        // The main thread's earlier work (the frame the last round asked for among it) is done.
        queue.runAll();
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
        binding->dataReceived(std::span(bytes, text.size()));
        ASSERT_TRUE(eventuallyTrue([&] { return !binding->host().isParserBusy(); }));
        EXPECT_GT(text.size(), 10 * TerminalHost::sliceSize);
        EXPECT_EQ(queue.size(), 1u);
        queue.runAll();
        EXPECT_EQ(presented, round + 1);
        const std::string shown = screen(*binding);
        const std::string last =
            "line " + std::to_string(line - 1) + "\nline " + std::to_string(line) + "\n";
        EXPECT_NE(shown.find(last), std::string::npos) << shown;
    }
    binding->host().shutdown();
}

namespace {

// Every line of the terminal's scrollback and screen, in order, trailing blanks dropped.
std::vector<std::string> allLines(ProcessBinding &binding) {
    return binding.host().stateLock().withLock([&] {
        Terminal &t = binding.terminal();
        std::vector<std::string> lines;
        for (std::int64_t i = 0; i < t.activeBuffer().lines().count(); ++i)
            lines.push_back(t.translateBufferLineToString(t.activeBuffer(), i, 0, -1));
        while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos)
            lines.pop_back();
        for (std::string &line : lines)
            line.erase(line.find_last_not_of(' ') + 1);
        return lines;
    });
}

} // namespace

// Keys typed into one terminal hold another terminal's output back (in its pseudo-terminal) while
// their echo is awaited and between keys, each time for at most the wait: the flooding
// terminal's output is slowed, never stopped, and arrives whole and in order, beside a program
// that echoes the keys or one that echoes nothing, also when the typed terminal closes while
// the output is held.
TEST(ProcessBinding, KeysInAnotherTerminalSlowItsOutputButLoseAndStopNone) {
    const struct {
        const char *name;
        const char *typedProgram;
        bool closeTyped;
    } cases[] = {
        {"keys echoed", "exec cat", false},
        {"keys never echoed", "stty raw -echo; exec sleep 60", false},
        {"the typed terminal closes", "stty raw -echo; exec sleep 60", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto typed = makeBinding();
        typed->startProcess("/bin/sh", {"-c", c.typedProgram});
        ProcessBinding::Setup setup;
        setup.cellSize = QSizeF(7.5, 15);
        setup.options.scrollback = 30000;
        auto flooding = ProcessBinding::create(setup);
        constexpr int lineCount = 20000;
        flooding->startProcess("/bin/sh", {"-c", "seq 1 " + std::to_string(lineCount)});
        const std::uint8_t key[] = {'a'};
        int keys = 0;
        const bool arrived = eventuallyTrue(
            [&] {
                if (typed) {
                    typed->sendInput(key);
                    if (c.closeTyped && ++keys == 100)
                        typed.reset();
                }
                return screen(*flooding).find(std::to_string(lineCount)) != std::string::npos;
            },
            30000);
        ASSERT_TRUE(arrived) << screen(*flooding);
        const auto lines = allLines(*flooding);
        ASSERT_EQ(lines.size(), std::size_t(lineCount));
        for (int i = 0; i < lineCount; ++i)
            ASSERT_EQ(lines[std::size_t(i)], std::to_string(i + 1)) << "line " << i;
    }
}

// Each key makes the program print a burst of output and then the key itself: the small reads
// of a key's echo, parsed at once while it is awaited, and the bursts, parsed on the parser
// thread, reach the screen whole and in the order the program wrote them.
TEST(ProcessBinding, EchoesAndBurstsOfOutputKeepTheirOrder) {
    ProcessBinding::Setup setup;
    setup.cellSize = QSizeF(7.5, 15);
    setup.options.scrollback = 30000;
    auto binding = ProcessBinding::create(setup);
    constexpr int burst = 2000;
    binding->startProcess("/bin/bash",
                          {"-c", "stty -icanon -echo; echo ready; while IFS= read -r -n1 k; do "
                                 "seq 1 " +
                                     std::to_string(burst) + "; printf '<%s>\\n' \"$k\"; done"});
    ASSERT_TRUE(eventuallyTrue([&] { return screen(*binding).find("ready") != std::string::npos; }))
        << screen(*binding);
    const std::string keys = "abcdefghij";
    for (char c : keys) {
        binding->sendInput(std::span(reinterpret_cast<const std::uint8_t *>(&c), 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(
        eventuallyTrue([&] { return screen(*binding).find("<j>") != std::string::npos; }, 20000))
        << screen(*binding);
    std::vector<std::string> expected{"ready"};
    for (char c : keys) {
        for (int i = 1; i <= burst; ++i)
            expected.push_back(std::to_string(i));
        expected.push_back(std::string("<") + c + ">");
    }
    const auto lines = allLines(*binding);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], expected[i]) << "line " << i;
}

// The binding let go of by its owner in the middle of parsing its output goes away without
// waiting for the rest of the output, and the parse in progress never touches what it freed:
// the host is released, nothing hangs or crashes (under the sanitizers, nothing is read after
// being freed).
TEST(ProcessBinding, DroppedWhileItsOutputIsParsedItGoesAwayAfterTheParse) {
    // Long enough to parse that the owner lets go in the middle of a slice, not between two.
    std::string text;
    for (int line = 1; line <= 1000000; ++line)
        text += "\033[3" + std::to_string(line % 8) + "mline " + std::to_string(line) + "\r\n";
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
    for (int round = 0; round < 3; ++round) {
        auto binding = makeBinding();
        ASSERT_TRUE(binding->host().isOffMain());
        std::weak_ptr<TerminalHost> host = binding->host().weak_from_this();
        binding->dataReceived(std::span(bytes, text.size()));
        ASSERT_TRUE(eventuallyTrue([&] { return binding->host().isParserBusy(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(binding->host().isParserBusy()) << "parsed before the owner let go";
        binding.reset();
        EXPECT_TRUE(eventuallyTrue([&] {
            QCoreApplication::processEvents();
            return host.expired();
        })) << "round "
            << round << ": the host is still held";
    }
}

// Output fed to the terminal itself, outside the host's slices (as a client may), still reaches
// the view: its title report is delivered and its rows are marked for drawing. Parsed in a
// slice, the same report arrives once, not also from the terminal's own end-of-feed.
TEST(ProcessBinding, OutputFedToTheTerminalDirectlyIsDelivered) {
    {
        // Parsing on the main thread, where a client may feed the terminal itself.
        ProcessBinding::Setup setup;
        setup.cellSize = QSizeF(8, 16);
        setup.parseOffMain = false;
        auto binding = ProcessBinding::create(setup);
        std::vector<std::string> titles;
        binding->onTitle = [&](const std::string &title) { titles.push_back(title); };
        const auto damaged = [&] { return binding->host().renderDamage().seq.load(); };
        const auto before = damaged();
        binding->host().stateLock().withLock([&] {
            binding->terminal().feed(std::string_view("\x1b]2;fed directly\x07"
                                                      "x"));
        });
        EXPECT_TRUE(eventuallyTrue([&] {
            QCoreApplication::processEvents();
            return !titles.empty();
        }));
        EXPECT_EQ(titles, std::vector<std::string>{"fed directly"});
        EXPECT_GT(damaged(), before);

        std::atomic<bool> parsed{false};
        const std::string slice = "\x1b]2;in a slice\x07";
        binding->host().submitBytes(std::vector<std::uint8_t>(slice.begin(), slice.end()),
                                    [&] { parsed = true; });
        ASSERT_TRUE(eventuallyTrue([&] {
            QCoreApplication::processEvents();
            return parsed.load() && titles.size() >= 2;
        }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(titles, (std::vector<std::string>{"fed directly", "in a slice"}));
    }
}

namespace {

// Notes the thread it is destroyed on: kept by a callback of a binding, it goes away with the
// binding.
struct EndWitness {
    EndWitness(std::atomic<bool> *onMain, std::atomic<bool> *ended)
        : onMain(onMain), ended(ended) {}
    EndWitness(const EndWitness &) = delete;
    std::atomic<bool> *onMain;
    std::atomic<bool> *ended;
    ~EndWitness() {
        onMain->store(QThread::currentThread() == QCoreApplication::instance()->thread());
        ended->store(true);
    }
};

} // namespace

// The owner lets go of the binding from inside a report delivered while its output is parsed
// (a pane closed from a title change or a notification). The binding outlives the parse it is
// inside, and goes away from the event loop afterwards, on the main thread, whichever thread
// parses.
TEST(ProcessBinding, ClosedFromInsideItsOwnParseItOutlivesTheParse) {
    const std::string output = "\x1b]2;closing\x07"
                               "text after the title\r\n\x1b[18t";
    for (const bool offMain : {false, true}) {
        SCOPED_TRACE(offMain ? "parsed off the main thread" : "parsed on the main thread");
        ProcessBinding::Setup setup;
        setup.cellSize = QSizeF(8, 16);
        setup.parseOffMain = offMain;
        auto binding = ProcessBinding::create(setup);
        std::weak_ptr<ProcessBinding> weak = binding;
        std::atomic<bool> endedOnMain{false}, ended{false};
        auto witness = std::make_shared<EndWitness>(&endedOnMain, &ended);
        bool closed = false;
        binding->onTitle = [&, witness](const std::string &) {
            closed = true;
            binding.reset();
        };
        std::atomic<bool> parsed{false};
        binding->host().submitBytes(std::vector<std::uint8_t>(output.begin(), output.end()),
                                    [&] { parsed = true; });
        witness.reset();
        if (!offMain) {
            // Parsed and delivered within the call; the binding is still there after it.
            ASSERT_TRUE(closed);
            EXPECT_FALSE(weak.expired()) << "destroyed inside its own parse";
        }
        ASSERT_TRUE(eventuallyTrue([&] {
            QCoreApplication::processEvents();
            return ended.load();
        })) << "the binding was never released";
        EXPECT_TRUE(parsed.load());
        EXPECT_TRUE(endedOnMain.load()) << "destroyed off the main thread";
    }
}

// Busy terminals closed again and again while their output is parsed, each parse holding the
// binding in its reports and size queries: every binding ends on the main thread, after the
// parse (under the address sanitizer: nothing of it is read after it was freed).
TEST(ProcessBinding, BusyTerminalsClosedWhileParsingEndOnTheMainThread) {
    std::string text;
    for (int line = 1; line <= 20000; ++line)
        text += "\x1b]2;line " + std::to_string(line) + "\x07\x1b[18t\x1b[14tline " +
                std::to_string(line) + "\r\n";
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto binding = makeBinding();
        std::atomic<bool> endedOnMain{false}, ended{false};
        auto witness = std::make_shared<EndWitness>(&endedOnMain, &ended);
        binding->onTitle = [witness](const std::string &) {};
        witness.reset();
        binding->dataReceived(std::span(bytes, text.size()));
        ASSERT_TRUE(eventuallyTrue([&] { return binding->host().isParserBusy(); }));
        // Let go at a different point of the parse each round.
        std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
        binding.reset();
        ASSERT_TRUE(eventuallyTrue([&] {
            QCoreApplication::processEvents();
            return ended.load();
        }));
        EXPECT_TRUE(endedOnMain.load()) << "destroyed off the main thread";
    }
}
