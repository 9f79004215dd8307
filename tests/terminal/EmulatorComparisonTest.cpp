// Our screens against independent emulators: each fixture of tests/fixtures/terminal (crafted
// byte streams and output recorded from real programs, see record.sh there) is fed into our
// terminal, into libvterm (unterm) and into tmux, and the text shown, scrollback included, must
// match. Where a peer is known to handle a case differently from our documented behaviour
// (KNOWN_DIFFERENCES.md beside the fixtures), ours is pinned to its own expected text and the peer
// must still differ, so the list cannot go stale silently.
#include "EmulatorPeers.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"
#include "terminal/support/CellText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

constexpr int screenCols = 24;
constexpr int screenRows = 8;

enum class Peer { libvterm, tmux };

const char *peerName(Peer p) {
    return p == Peer::libvterm ? "libvterm (unterm)" : "tmux";
}

// Every fixture, and whether it may use sequences that are not available in our terminal yet
// (they must not change the text: SGR colours only).
struct Fixture {
    const char *name;
    bool usesNotBuilt = false;
};

const Fixture fixtures[] = {
    {"lines"},
    {"scrollback"},
    {"tabs"},
    {"backspace"},
    {"cjk"},
    {"emoji"},
    {"emoji-zwj"},
    {"emoji-vs16"},
    {"emoji-modifier"},
    {"flags"},
    {"combining"},
    {"combining-col0"},
    {"autowrap"},
    {"charsets"},
    {"charsets-less-equal"},
    {"invalid-utf8-lone"},
    {"invalid-utf8-truncated"},
    {"invalid-utf8-surrogate"},
    {"invalid-utf8-overlong"},
    {"sub-in-csi"},
    {"sub-in-esc"},
    {"can-in-osc"},
    {"sub-in-osc"},
    {"can-in-csi"},
    {"can-in-esc"},
    {"ls-color", true},
    {"cat-text"},
};

// A fixture on which peers differ from our documented behaviour (KNOWN_DIFFERENCES.md). `ours`
// is the text our terminal must show; these fixtures have no empty cells inside their lines, so it
// is the same in both views.
struct KnownDifference {
    const char *fixture;
    bool libvterm;
    bool tmux;
    const char *ours;
};

const KnownDifference knownDifferences[] = {
    // Emoji sequences: one cell of two columns for the whole cluster, and U+FE0F widens the
    // heart to two columns; the alphabet after them wraps where that width puts it.
    {"emoji-zwj", true, false,
     "\xF0\x9F\x91\xA8\u200D\xF0\x9F\x91\xA9\u200D\xF0\x9F\x91\xA7"
     "|abcdefghijklmnopqrstu\nvwxyz\n"},
    {"emoji-vs16", true, true, "\u2764\uFE0F|abcdefghijklmnopqrstu\nvwxyz\n"},
    {"emoji-modifier", true, true,
     "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD|abcdefghijklmnopqrstu\nvwxyz\n"},
    // DEC special graphics: tmux's plain capture shows the letters, not the line drawing.
    {"charsets", false, true,
     "\u250C\u2500\u2500\u2500\u2510\n\u2502   \u2502\n\u2514\u2500\u2500\u2500\u2518 ascii\n"
     "\u2592\u2500\u25C6\u00B7 back\n\u00B0\u00B1\u2260\u00A3\n"},
    {"charsets-less-equal", true, true, "\u2264\n"},
    // Invalid UTF-8 prints the first byte as Latin-1 and drops the continuation bytes it took; a
    // byte that cannot continue the sequence is printed on its own.
    {"invalid-utf8-lone", true, true, "a\u00FFb\u00FEc\n"},
    {"invalid-utf8-truncated", true, true, "a\u00C3(b\n"},
    {"invalid-utf8-surrogate", true, true, "a\u00ED\u00A0b\n"},
    {"invalid-utf8-overlong", true, true, "a\u00C0\u00AFb\n"},
    // CAN does not cancel an ESC or CSI sequence: it is executed (without effect) and the
    // sequence goes on to its final byte.
    {"can-in-csi", true, true, "AB\n"},
    {"can-in-esc", true, true, "AB\n"},
};

struct OurScreen {
    // Scrollback and screen through the terminal's own text extraction (empty cells as spaces),
    // the view tmux gives.
    std::string text;
    // The same with never-written cells left out, the view unterm gives.
    std::string withoutEmptyCells;
    std::int64_t notBuiltCount = 0;
};

OurScreen ourScreen(std::string_view bytes, std::size_t sliceSize) {
    TerminalOptions options;
    options.cols = screenCols;
    options.rows = screenRows;
    options.scrollback = 1000;
    auto host = HeadlessTerminal::create(options);
    host->feed(bytes, sliceSize);
    OurScreen screen;
    host->hostLock().withLock([&] {
        Terminal &t = host->terminal();
        Buffer &b = t.activeBuffer();
        std::string text, gaps;
        for (std::int64_t r = 0; r < b.lines().count(); ++r) {
            text += t.translateBufferLineToString(b, r, 0, -1) + "\n";
            const BufferLine &line = b.lines()[r];
            for (std::int64_t c = 0; c < line.count(); ++c) {
                const CharData &cell = line[c];
                if (cell.code() == 0)
                    continue; // never written, or the right half of a wide character
                for (char32_t ch : t.character(cell.code()))
                    appendUtf8(gaps, ch);
            }
            gaps += "\n";
        }
        screen.text = normalizeScreenText(text);
        screen.withoutEmptyCells = normalizeScreenText(gaps);
        screen.notBuiltCount = t.notBuiltCount();
    });
    return screen;
}

const KnownDifference *knownDifference(const std::string &fixture, Peer peer) {
    for (const KnownDifference &d : knownDifferences)
        if (fixture == d.fixture && (peer == Peer::libvterm ? d.libvterm : d.tmux))
            return &d;
    return nullptr;
}

class EmulatorComparison : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fixtureDir();
        ASSERT_TRUE(dir_) << "tests/fixtures/terminal not found; set PICTAVO_SOURCE_DIR to the "
                             "repository root";
    }
    std::optional<std::filesystem::path> dir_;
};

void compareWithPeer(const std::filesystem::path &dir, Peer peer) {
    for (const Fixture &f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::filesystem::path file = dir / (std::string(f.name) + ".bin");
        const OurScreen ours = ourScreen(readBytes(file), HeadlessTerminal::defaultSliceSize);
        const std::string &ourText = peer == Peer::libvterm ? ours.withoutEmptyCells : ours.text;
        const std::optional<std::string> theirs = peer == Peer::libvterm
                                                      ? libvtermText(file, screenCols, screenRows)
                                                      : tmuxText(file, screenCols, screenRows);
        ASSERT_TRUE(theirs) << peerName(peer) << " is installed but did not run";
        if (knownDifference(f.name, peer)) {
            EXPECT_NE(*theirs, ourText)
                << peerName(peer) << " now agrees; drop the entry from KNOWN_DIFFERENCES.md";
        } else {
            EXPECT_EQ(ourText, *theirs) << "ours:\n"
                                        << ourText << "\n"
                                        << peerName(peer) << ":\n"
                                        << *theirs;
        }
    }
}

} // namespace

// The fixtures exercise only what the terminal has: nothing reaches a "not built yet" path except
// in the fixtures marked for it, slicing the input byte by byte changes nothing, and where a peer
// differs our screen is the documented one.
TEST_F(EmulatorComparison, FixturesGiveDocumentedScreensInAnySlicing) {
    for (const Fixture &f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::string bytes = readBytes(*dir_ / (std::string(f.name) + ".bin"));
        ASSERT_FALSE(bytes.empty()) << "missing fixture; run tests/fixtures/terminal/record.sh";
        const OurScreen whole = ourScreen(bytes, HeadlessTerminal::defaultSliceSize);
        if (!f.usesNotBuilt) {
            EXPECT_EQ(whole.notBuiltCount, 0);
        }
        const OurScreen bytewise = ourScreen(bytes, 1);
        EXPECT_EQ(bytewise.text, whole.text);
        EXPECT_EQ(bytewise.withoutEmptyCells, whole.withoutEmptyCells);
    }
    for (const KnownDifference &d : knownDifferences) {
        SCOPED_TRACE(d.fixture);
        const OurScreen ours = ourScreen(readBytes(*dir_ / (std::string(d.fixture) + ".bin")),
                                         HeadlessTerminal::defaultSliceSize);
        EXPECT_EQ(ours.text, d.ours);
        EXPECT_EQ(ours.withoutEmptyCells, d.ours);
    }
}

TEST_F(EmulatorComparison, ScreensMatchLibvterm) {
    if (!programAvailable("unterm"))
        GTEST_SKIP() << "unterm (package libvterm-bin) is not installed; libvterm not compared";
    compareWithPeer(*dir_, Peer::libvterm);
}

TEST_F(EmulatorComparison, ScreensMatchTmux) {
    if (!programAvailable("tmux"))
        GTEST_SKIP() << "tmux is not installed; not compared";
    compareWithPeer(*dir_, Peer::tmux);
}

// Resizing reflows the scrollback and the screen like tmux does: after each width of a series
// (narrower, wider, much narrower and back) the logical lines of both agree.
TEST_F(EmulatorComparison, ReflowMatchesTmux) {
    if (!programAvailable("tmux"))
        GTEST_SKIP() << "tmux is not installed; not compared";
    const std::vector<int> widths = {33, 57, 120, 21, 80, 14, 80};
    constexpr int cols = 80, rows = 24;
    for (const char *name : {"reflow-text", "reflow-numbers"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = *dir_ / (std::string(name) + ".bin");
        const auto theirs = tmuxReflowedText(file, cols, rows, widths);
        ASSERT_TRUE(theirs) << "tmux is installed but did not run";
        TerminalOptions options;
        options.cols = cols;
        options.rows = rows;
        options.scrollback = 5000;
        auto host = HeadlessTerminal::create(options);
        host->feed(readBytes(file));
        Terminal &t = host->terminal();
        for (std::size_t i = 0; i < widths.size(); ++i) {
            SCOPED_TRACE(widths[i]);
            std::string ours;
            host->hostLock().withLock([&] {
                // The emulator's own resize is not there yet: resize its buffers as it will.
                t.normalBuffer().resize(widths[i], rows);
                t.altBuffer().resize(widths[i], rows);
                Buffer &b = t.normalBuffer();
                std::string text;
                for (std::int64_t r = 0; r < b.lines().count(); ++r) {
                    if (r > 0 && !b.lines()[r].isWrapped())
                        text += "\n";
                    text += t.translateBufferLineToString(b, r, 0, -1);
                }
                ours = normalizeScreenText(text);
            });
            EXPECT_EQ(ours, (*theirs)[i]) << "ours:\n" << ours << "\ntmux:\n" << (*theirs)[i];
        }
    }
}
