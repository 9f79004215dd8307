#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"

#include "EventuallyTrue.h"

#include "platform/Dispatch.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>

using namespace pictavo::term;
using pictavo::test::eventuallyTrue;

namespace {

std::vector<std::string> plainEnvironment() {
    return {"TERM=xterm-256color", "PATH=/usr/bin:/bin", "HOME=/tmp", "PS1=$ "};
}

// The threads of this process now.
std::size_t threadCount() {
    return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                     std::filesystem::directory_iterator()));
}

} // namespace

// A terminal that runs no program (a test's, a benchmark's, a fuzzer's) makes no thread: its
// process, and the queue that writes to it, come only when asked for, and the queue's thread only
// with its first write. Replies to the program go nowhere meanwhile, but are still recorded.
TEST(HeadlessProcessTest, WithoutAProgramNoThreadIsStarted) {
    const std::size_t before = threadCount();
    {
        auto headless = HeadlessTerminal::create();
        headless->feed("hello\x1b[6n");
        headless->sendToProcess(std::string_view("typed"));
        EXPECT_EQ(threadCount(), before);
        EXPECT_EQ(headless->replies(), "\x1b[1;6R");
        // Asked for, the process is made but holds no thread while nothing runs in it.
        EXPECT_FALSE(headless->process().running());
        EXPECT_EQ(threadCount(), before);
        headless->process().startProcess("/bin/cat", {}, plainEnvironment());
        ASSERT_TRUE(headless->process().running());
        headless->sendToProcess(std::string_view("typed\n"));
        EXPECT_GT(threadCount(), before) << "a running program is read and written on threads";
    }
}

TEST(HeadlessProcessTest, ShellRunsEchoAndTheScreenShowsIt) {
    std::optional<std::int32_t> ended;
    bool endedCalled = false;
    auto headless = HeadlessTerminal::create({}, nullptr, [&](std::optional<std::int32_t> code) {
        ended = code;
        endedCalled = true;
    });
    headless->process().startProcess("/bin/bash", {"--norc", "--noprofile"}, plainEnvironment());
    ASSERT_TRUE(headless->process().running());
    headless->sendToProcess(std::string_view("echo hello-$((6*7))\n"));
    EXPECT_TRUE(eventuallyTrue([&] {
        const std::string screen = headless->screenText();
        // The typed line echoes "$((6*7))"; only the shell's output holds the product.
        return screen.find("hello-42\n") != std::string::npos;
    })) << headless->screenText();
    headless->sendToProcess(std::string_view("exit 5\n"));
    ASSERT_TRUE(eventuallyTrue([&] { return endedCalled; }));
    EXPECT_EQ(ended, 5);
}

TEST(HeadlessProcessTest, ChildSeesTheTerminalGridAndGetsRepliesWritten) {
    TerminalOptions options;
    options.cols = 91;
    options.rows = 17;
    // Parsing on a queue of its own: the read waits while the terminal parses.
    auto queue = std::make_shared<pictavo::SerialQueue>("headless-test");
    std::atomic<bool> ended{false};
    auto headless = HeadlessTerminal::create(options, queue,
                                             [&](std::optional<std::int32_t>) { ended = true; });
    // The child prints its size, then the hex of the first three bytes it reads.
    headless->process().startProcess(
        "/bin/sh", {"-c", "stty raw -echo; stty size; dd bs=1 count=3 2>/dev/null | od -An -tx1"},
        plainEnvironment());
    auto screen = [&] {
        std::string text;
        queue->sync([&] { text = headless->screenText(); });
        return text;
    };
    ASSERT_TRUE(eventuallyTrue([&] { return screen().find("17 91") != std::string::npos; }))
        << screen();
    // A reply of the terminal (a focus report) travels back to the child.
    queue->sync([&] {
        headless->terminal().modes().sendFocus = true;
        headless->terminal().setTerminalFocus(true);
    });
    EXPECT_TRUE(eventuallyTrue([&] { return screen().find("1b 5b 49") != std::string::npos; }))
        << screen();
    EXPECT_TRUE(eventuallyTrue([&] { return ended.load(); }));
}
