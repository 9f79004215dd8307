// Slicing never changes the result: a recorded-style corpus fed whole, cut at every offset and
// cut at random points gives identical screens, scrollback and cursor. The fuzz entry runs here
// too, for a bounded time, on generated inputs.
#include "../../fuzz/terminal/TerminalFeedFuzz.cpp"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"

#include "TestEnvironment.h"
#include "platform/DebugLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

using namespace pictavo::term;

namespace {

std::string corpus() {
    std::string s;
    s += "\x1b]0;corpus title\x07";
    s += "plain ascii text that wraps around the narrow screen more than once\r\n";
    s += "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88 "
         "CJK\r\n"; // 日本語テキスト
    s += "e\xcc\x81 \xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7 flags "
         "\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5\xf0\x9f\x87\xba\xf0\x9f\x87\xb8 "
         "\xe2\x9d\xa4\xef\xb8\x8f\r\n";
    s += "\x1b[1;31mred\x1b[0m \x1b[38:2::10:20:30mtc\x1b[m\tTAB\r\n";
    s += "\x1b(0lqqk\x1b(B \x1b)0\x0eqq\x0f done\r\n";
    s += "\x1bPqsixel-ish\x1b\\\x1b_Gf=100;AAAA\x1b\\ bad \xc3\x28 \xff\xfe ok\r\n";
    for (int i = 0; i < 12; ++i)
        s += "line " + std::to_string(i) + " \xf0\x9f\x98\x80\xcc\x81\r\n";
    s += "\x1b]2;\xe3\x81\x82\x1b\\end\x07\x08\x08X";
    return s;
}

struct Snapshot {
    std::string screen;
    std::vector<std::uint8_t> all;
    std::pair<std::int64_t, std::int64_t> cursor;
    std::string title;
    bool operator==(const Snapshot &) const = default;
};

Snapshot run(const std::string &text, const std::vector<std::size_t> &cuts) {
    TerminalOptions o;
    o.cols = 17;
    o.rows = 6;
    o.scrollback = 8;
    auto host = HeadlessTerminal::create(o);
    host->feedSplit(text, cuts);
    Terminal &t = host->terminal();
    return {host->screenText(), t.getBufferAsData(Terminal::BufferKind::normal),
            t.getCursorLocation(), t.reports().terminalTitle};
}

} // namespace

TEST(TerminalFeedCorpus, SlicingGivesIdenticalScreens) {
    const std::string text = corpus();
    const Snapshot whole = run(text, {});
    EXPECT_EQ(whole.title, "\xe3\x81\x82");
    for (std::size_t cut = 1; cut < text.size(); ++cut)
        ASSERT_EQ(run(text, {cut}), whole) << "cut at " << cut;
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0;;) {
            at += 1 + rng() % 9;
            if (at >= text.size())
                break;
            cuts.push_back(at);
        }
        ASSERT_EQ(run(text, cuts), whole) << "round " << round;
    }
}

TEST(TerminalFeedCorpus, FuzzEntryOnGeneratedInputs) {
    std::mt19937 rng(99);
    const std::string alphabet =
        "\x1b[]P_\\;:?0123456789mHJKqG\x07\x18\x1a\x19\x7f\x9b\x9c\x90\r\n\t\b "
        "ab\xc3\xa9\xe4\xb8\x80\xf0\x9f\x91\xa8\xe2\x80\x8d\xcc\x81\xef\xb8\x8f";
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> input(2 + rng() % 2000);
        for (auto &b : input)
            b = (rng() % 4 == 0) ? std::uint8_t(rng())
                                 : std::uint8_t(alphabet[rng() % alphabet.size()]);
        fuzzTerminalFeed(input.data(), input.size());
    }
    // Slices of text between resizes (each followed by a checkpoint round trip).
    const std::string text = "word \xe4\xb8\x80 e\xcc\x81 \xf0\x9f\x98\x80 line\r\n";
    for (int round = 0; round < 100; ++round) {
        std::vector<std::uint8_t> input{std::uint8_t(rng()), std::uint8_t(rng())};
        for (int step = 0; step < 40; ++step) {
            if (rng() % 5 == 0) {
                input.insert(input.end(), {0xFF, std::uint8_t(rng()), std::uint8_t(rng())});
                continue;
            }
            const std::size_t len = 1 + rng() % 64;
            input.push_back(std::uint8_t(len - 1));
            for (std::size_t i = 0; i < len; ++i)
                input.push_back(rng() % 8 == 0 ? std::uint8_t(alphabet[rng() % alphabet.size()])
                                               : std::uint8_t(text[rng() % text.size()]));
        }
        fuzzTerminalFeed(input.data(), input.size());
    }
}

namespace fs = std::filesystem;

namespace {

constexpr const char *homeVars[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                    "XDG_STATE_HOME"};

// Restores HOME, the XDG variables and TMPDIR when it goes out of scope.
class EnvironmentGuard {
public:
    EnvironmentGuard() {
        for (const char *v : guarded)
            if (const char *value = std::getenv(v))
                saved_[v] = value;
    }
    ~EnvironmentGuard() {
        for (const char *v : guarded) {
            if (auto it = saved_.find(v); it != saved_.end())
                setenv(v, it->second.c_str(), 1);
            else
                unsetenv(v);
        }
    }

private:
    static constexpr const char *guarded[] = {"HOME",           "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                              "XDG_CACHE_HOME", "XDG_STATE_HOME", "TMPDIR"};
    std::map<std::string, std::string> saved_;
};

bool isInside(const fs::path &path, const fs::path &folder) {
    const auto p = fs::weakly_canonical(path).string();
    const auto f = fs::weakly_canonical(folder).string();
    return p.rfind(f, 0) == 0;
}

} // namespace

TEST(TerminalFeedFuzzTarget, DiagnosticsStayOutOfTheUsersHome) {
    EnvironmentGuard guard;
    // Stand-in for the real user's home, with the XDG folders unset as on many desktops.
    const fs::path userHome = pictavo::test::tempHome() / "user-home-for-fuzz";
    fs::create_directories(userHome);
    setenv("HOME", userHome.c_str(), 1);
    for (const char *v : homeVars)
        if (std::string(v) != "HOME")
            unsetenv(v);
    // The fuzz home has a fixed name in the temporary folder: here that folder is this process's
    // own, so that runs side by side never share it.
    const fs::path temporary = pictavo::test::tempHome() / "temporary-for-fuzz";
    fs::create_directories(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);

    ASSERT_EQ(LLVMFuzzerInitialize(nullptr, nullptr), 0);
    // Start from an empty log, so that finding it proves this run wrote there.
    const fs::path log = pictavo::DebugLog::dir() / "tester.log";
    fs::remove(log);
    const std::string input = std::string("\x10\x04") + char(5) + "\x1b[3A\x1b[?9999$p";
    pictavo::term::fuzzTerminalFeed(reinterpret_cast<const std::uint8_t *>(input.data()),
                                    input.size());
    // Whatever the terminal logs for an input goes where every diagnostic of this process goes.
    pictavo::DebugLog::log("terminal fuzz: isolation probe");

    EXPECT_TRUE(fs::is_empty(userHome)) << "nothing may be written under the user's home";
    EXPECT_FALSE(isInside(log, userHome)) << log;
    EXPECT_TRUE(isInside(log, fs::temp_directory_path())) << log;
    EXPECT_TRUE(fs::exists(log)) << "the diagnostic went to the temporary home";
}
