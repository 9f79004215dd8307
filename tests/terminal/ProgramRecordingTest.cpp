// Full-screen programs (vim, less, htop, vttest) recorded at 80×24 inside tmux (record.sh beside
// the fixtures): the bytes each wrote, replayed into our terminal, must give the screen tmux showed
// in the same run (NAME.screen), and the screen libvterm shows for the same bytes wherever libvterm
// agrees with tmux. Differences that are our choice are listed in KNOWN_DIFFERENCES.md.
#include "EmulatorPeers.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"
#include "terminal/support/CellText.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

constexpr int recordedCols = 80;
constexpr int recordedRows = 24;

const char *const recordings[] = {
    "vim",
    "less",
    "htop",
    "vttest-cursor",
    "vttest-wrap",
    "vttest-scroll",
    "vttest-rendition",
    "vttest-insert",
};

// vttest's autowrap screen asks for the letters I to Z down the left margin and i to z down the
// right one. tmux and libvterm both break some of the rows (KNOWN_DIFFERENCES.md); ours must show
// what vttest asks for, and the recorded tmux screen must still differ.
std::string vttestWrapExpected() {
    std::string text = "Test of autowrap, mixing control and print characters.\n"
                       "The left/right margins should have letters in order:\n";
    for (char c = 'I'; c <= 'Z'; ++c)
        text += c + std::string(78, ' ') + char(c - 'A' + 'a') + "\n";
    return text + "\nPush <RETURN>\n";
}

struct RecordingDifference {
    const char *recording;
    std::string (*ours)();
};
const RecordingDifference recordingDifferences[] = {{"vttest-wrap", vttestWrapExpected}};

const RecordingDifference *recordingDifference(const char *name) {
    for (const RecordingDifference &d : recordingDifferences)
        if (std::string_view(name) == d.recording)
            return &d;
    return nullptr;
}

struct RecordedScreens {
    std::string text;              // empty cells as spaces, as tmux captures
    std::string withoutEmptyCells; // never-written cells left out, as unterm prints
};

// The visible rows of the active buffer after feeding the bytes in slices of the given size.
RecordedScreens recordedScreen(std::string_view bytes, std::size_t sliceSize) {
    TerminalOptions options;
    options.cols = recordedCols;
    options.rows = recordedRows;
    options.scrollback = 1000;
    auto host = HeadlessTerminal::create(options);
    host->feed(bytes, sliceSize);
    RecordedScreens screens;
    host->hostLock().withLock([&] {
        Terminal &t = host->terminal();
        Buffer &b = t.activeBuffer();
        std::string text, gaps;
        for (std::int64_t r = b.yBase(); r < b.yBase() + b.rows(); ++r) {
            text += t.translateBufferLineToString(b, r, 0, -1) + "\n";
            const BufferLine &line = b.lines()[r];
            for (std::int64_t c = 0; c < line.count(); ++c)
                if (line[c].code() != 0)
                    for (char32_t ch : t.character(line[c].code()))
                        appendUtf8(gaps, ch);
            gaps += "\n";
        }
        screens.text = normalizeScreenText(text);
        screens.withoutEmptyCells = normalizeScreenText(gaps);
    });
    return screens;
}

class ProgramRecording : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fixtureDir();
        ASSERT_TRUE(dir_) << "tests/fixtures/terminal not found; set PICTAVO_SOURCE_DIR";
    }
    std::string bytes(const char *name) const {
        return readBytes(*dir_ / (std::string(name) + ".bin"));
    }
    std::optional<std::filesystem::path> dir_;
};

} // namespace

// The screen tmux showed while the program ran, whole or fed one byte at a time.
TEST_F(ProgramRecording, ReplayGivesTheScreenTmuxShowed) {
    for (const char *name : recordings) {
        SCOPED_TRACE(name);
        const std::string input = bytes(name);
        ASSERT_FALSE(input.empty()) << "missing fixture; run tests/fixtures/terminal/record.sh";
        const std::string expected =
            normalizeScreenText(readBytes(*dir_ / (std::string(name) + ".screen")));
        const RecordedScreens ours = recordedScreen(input, HeadlessTerminal::defaultSliceSize);
        if (const RecordingDifference *d = recordingDifference(name)) {
            EXPECT_EQ(ours.text, d->ours());
            EXPECT_NE(expected, d->ours())
                << "tmux now agrees; drop the entry from KNOWN_DIFFERENCES.md";
        } else {
            EXPECT_EQ(ours.text, expected) << "ours:\n" << ours.text << "\ntmux:\n" << expected;
        }
        EXPECT_EQ(recordedScreen(input, 1).text, ours.text);
    }
}

// Where libvterm shows the same as tmux, ours shows that too; where libvterm differs from tmux
// the recorded tmux screen above decides.
TEST_F(ProgramRecording, ReplayMatchesLibvtermWhereItAgreesWithTmux) {
    if (!programAvailable("unterm"))
        GTEST_SKIP() << "unterm (package libvterm-bin) is not installed; libvterm not compared";
    int agreeing = 0;
    for (const char *name : recordings) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = *dir_ / (std::string(name) + ".bin");
        const auto theirs = libvtermScreen(file, recordedCols, recordedRows);
        ASSERT_TRUE(theirs) << "unterm is installed but did not run";
        // unterm leaves out empty cells, so tmux's screen is compared with it through ours, in
        // the same view, once ours is known to equal tmux's.
        const RecordedScreens ours = recordedScreen(readBytes(file), HeadlessTerminal::defaultSliceSize);
        const std::string expected =
            normalizeScreenText(readBytes(*dir_ / (std::string(name) + ".screen")));
        if (ours.text != expected || recordingDifference(name))
            continue; // tmux decides, in the test above
        const std::string &libvterm = *theirs;
        if (libvterm == ours.withoutEmptyCells)
            ++agreeing;
        else
            ADD_FAILURE() << "libvterm differs from tmux and ours; if that is libvterm's own "
                             "choice, list it in KNOWN_DIFFERENCES.md\nours:\n"
                          << ours.withoutEmptyCells << "\nlibvterm:\n"
                          << libvterm;
    }
    EXPECT_GT(agreeing, 0);
}

// tmux replaying the recorded bytes again shows what it showed live, so the fixture and its
// screen belong to the same moment of the run.
TEST_F(ProgramRecording, RecordingsAreConsistentWithTmuxReplay) {
    if (!programAvailable("tmux"))
        GTEST_SKIP() << "tmux is not installed; not compared";
    for (const char *name : recordings) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = *dir_ / (std::string(name) + ".bin");
        const auto theirs = tmuxScreen(file, recordedCols, recordedRows);
        ASSERT_TRUE(theirs) << "tmux is installed but did not run";
        const std::string expected =
            normalizeScreenText(readBytes(*dir_ / (std::string(name) + ".screen")));
        EXPECT_EQ(*theirs, expected);
    }
}
