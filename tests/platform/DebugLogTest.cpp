/*
 * Checks the debug log through the two files it leaves on disk, the current one and the generation
 * moved aside, and through `tail()`, which reads both. The paths are fixed and shared by the
 * tests, so each test first deletes both files, then logs entries or plants prepared files, and
 * compares the bytes found afterwards. The rotation case takes its sizes from the log's own
 * constant, so it follows a change of the limit.
 */
#include "platform/DebugLog.h"

#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {
fs::path logFile() {
    return DebugLog::dir() / "tester.log";
}
fs::path oldFile() {
    return DebugLog::dir() / "tester.log.1";
}

void reset() {
    // Removing a file that does not exist is no error for `fs::remove`, so this also works before
    // the first entry.
    fs::remove(logFile());
    fs::remove(oldFile());
}

std::string contents(const fs::path &p) {
    std::string s;
    readFile(p, s);
    return s;
}
} // namespace

TEST(DebugLog, FirstEntryCreatesTheLogInTheApplicationFolder) {
    reset();
    EXPECT_EQ(DebugLog::tail(), "");
    DebugLog::log("export: gif finalize failed");
    EXPECT_EQ(DebugLog::dir().filename(), "com.zantrel.Pictavo");
    const std::string text = contents(logFile());
    EXPECT_TRUE(std::regex_match(
        text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ export: gif finalize failed\n)")))
        << text;
    EXPECT_EQ(DebugLog::tail(), text);
}

TEST(DebugLog, MessageWithLineBreaksIsWrittenVerbatim) {
    reset();
    DebugLog::log("first\nsecond\n");
    const std::string text = contents(logFile());
    // The time stamp takes 20 characters and the space after it one, so the message starts at 21.
    // The log adds its own line break even when the message ends in one, hence two at the end.
    EXPECT_EQ(text.substr(21), "first\nsecond\n\n");
}

TEST(DebugLog, RotatesOnlyAboveTheLimit) {
    reset();
    // Exactly at the limit: no rotation.
    ASSERT_TRUE(writeFileAtomically(logFile(), std::string(DebugLog::rotateAboveBytes, 'a')));
    DebugLog::log("x");
    EXPECT_FALSE(fs::exists(oldFile()));
    EXPECT_GT(fs::file_size(logFile()), DebugLog::rotateAboveBytes);

    // One byte above: the next entry moves it aside, replacing an older generation.
    ASSERT_TRUE(writeFileAtomically(oldFile(), "ancient"));
    ASSERT_TRUE(writeFileAtomically(logFile(), std::string(DebugLog::rotateAboveBytes + 1, 'b')));
    DebugLog::log("fresh");
    EXPECT_EQ(fs::file_size(oldFile()), DebugLog::rotateAboveBytes + 1);
    EXPECT_NE(contents(logFile()).find(" fresh\n"), std::string::npos);
    // 21 characters of stamp and space plus the 6 of "fresh\n" make 27: the new file holds this
    // entry alone.
    EXPECT_EQ(contents(logFile()).size(), 27u);
}

TEST(DebugLog, TailKeepsTheLastCharactersOfBothGenerations) {
    reset();
    // 300,000 characters, several bytes each, across the two files.
    std::string older, newer;
    for (int i = 0; i < 150000; ++i)
        older += "あ";
    for (int i = 0; i < 150000; ++i)
        newer += (i % 2) ? "b" : "é";
    ASSERT_TRUE(writeFileAtomically(oldFile(), older));
    ASSERT_TRUE(writeFileAtomically(logFile(), newer));
    const std::string tail = DebugLog::tail();
    std::u32string wide;
    size_t count = 0;
    // Counts each byte that does not continue a UTF-8 character, so "あ" with its three bytes
    // counts once.
    for (unsigned char c : tail)
        count += (c & 0xC0) != 0x80;
    EXPECT_EQ(count, DebugLog::tailCharacters);
    EXPECT_EQ(tail.substr(tail.size() - newer.size()), newer);

    // An invalid file contributes nothing.
    ASSERT_TRUE(writeFileAtomically(oldFile(), "\xff\xfe"));
    EXPECT_EQ(DebugLog::tail(), newer);
}

TEST(DebugLog, SixteenThreadsWriteWholeLinesAndLoseNone) {
    reset();
    constexpr int kThreads = 16, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                DebugLog::log("thread " + std::to_string(t) + " line " + std::to_string(i) +
                              " padding-padding-padding");
        });
    for (auto &th : threads)
        th.join();
    std::istringstream in(contents(oldFile()) + contents(logFile()));
    std::set<std::string> seen;
    std::string line;
    const std::regex shape(R"(\S+Z (thread \d+ line \d+) padding-padding-padding)");
    while (std::getline(in, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << "torn line: " << line;
        seen.insert(m[1]);
    }
    // Each thread and line number pair is logged once, so 16 x 200 = 3200 distinct names mean that
    // no entry is missing.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}
