/*
 * Checks how a buffer recognises that a program redraws its whole screen after a resize, and how
 * it then removes the older copy of that drawing. The expected path is: arm at the resize, begin a
 * synchronized frame before the deadline, move the cursor home, erase each row from the top down,
 * end the frame and remove the duplicate. The tests enter it at three levels: single events played
 * into the buffer, byte streams through a small driver, and a real terminal with a replaced clock.
 * Further tests call the removal directly to pin what counts as a match.
 */
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"

#include "EmulatorPeers.h"
#include "TerminalTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

using State = Buffer::RepaintOverflow;

// What the parser and the emulator report to the buffer, one event at a time.
struct Event {
    enum Kind { arm, begin, end, csi, el2, text, nonCSI } kind;
    std::uint8_t code = 0;
    std::vector<std::int64_t> pars = {};
    std::string collect = {};
    // arm: frameOpen; el2: the erased row.
    std::int64_t value = 0;
    // el2: synchronized output active and the scroll region the whole screen.
    bool sync = true, fullRegion = true;
    // begin: seconds after the arming.
    double at = 0.5;
};

// The flag travels in the numeric value field, and play turns it back into a bool.
Event armed(bool frameOpen = false) {
    return {Event::arm, 0, {}, {}, frameOpen};
}
Event begin(double at = 0.5) {
    return {Event::begin, 0, {}, {}, 0, true, true, at};
}
Event end() {
    return {Event::end};
}
// A sequence without parameters is reported as a single 0, hence the default.
Event csi(char code, std::vector<std::int64_t> pars = {0}, std::string collect = {}) {
    return {Event::csi, std::uint8_t(code), std::move(pars), std::move(collect)};
}
Event el2(std::int64_t y, bool sync = true, bool fullRegion = true) {
    return {Event::el2, 0, {}, {}, y, sync, fullRegion};
}
Event text() {
    return {Event::text};
}
Event nonCSI() {
    return {Event::nonCSI};
}

// Calls the matching hook for each event and nothing else: no cell is erased and no cursor moves,
// so the states depend on the reports alone. Times are relative to armedAt: armed at 100, begin()
// reports 100.5 and begin(2.5) reports 102.5.
void play(Buffer &b, const std::vector<Event> &events, double armedAt = 100.0) {
    for (const Event &e : events) {
        switch (e.kind) {
        case Event::arm:
            b.armRepaintOverflow(e.value != 0, armedAt + Buffer::repaintGraceSeconds);
            break;
        case Event::begin:
            b.repaintOverflowFrameBegan(armedAt + e.at);
            break;
        case Event::end:
            // The result, whether a duplicate was removed, does not matter here; the tests using
            // play look at the state.
            b.repaintOverflowFrameEnded();
            break;
        case Event::csi: {
            const std::vector<std::uint8_t> collect(e.collect.begin(), e.collect.end());
            b.repaintOverflowObserveCSI(e.code, e.pars, collect);
            break;
        }
        case Event::el2:
            b.noteRepaintSweepEL2(e.value, b.rows(), e.sync, e.fullRegion);
            break;
        case Event::text:
            b.repaintOverflowDisarmIfPending();
            break;
        case Event::nonCSI:
            b.repaintOverflowNoteNonCSISequence();
            break;
        }
    }
}

struct StateCase {
    const char *name;
    // Decides when a sweep is complete: the erase of row rows - 1 ends it.
    std::int64_t rows;
    std::vector<Event> events;
    State expected;
};

// A complete sweep for 3 rows, without the arming before it or the frame end after it. CSI B with
// 0 and with 1 both mean one row down. Defined ahead of stateCases, which copies it during static
// initialization, and that runs in order of definition within a source file.
const std::vector<Event> homeAndSweep3 = {begin(),       csi('H'), el2(0),        csi('B'),
                                          csi('K', {2}), el2(1),   csi('B', {1}), el2(2)};

// Takes the first list by value, so the shared event lists are not changed.
std::vector<Event> concat(std::vector<Event> a, const std::vector<Event> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Two kinds of failure are told apart. Something unexpected before any frame, such as text or an
// erase, turns recognition off. Inside a frame it only skips that frame, and the frame's end arms
// the buffer again for the next one. sweeping(n) means rows 0 to n - 1 were erased in order and
// row n is due; on a one-row screen the first erase already completes the sweep.
const StateCase stateCases[] = {
    {"a resize inside a frame waits for that frame's end", 3, {armed(true)}, State::armed(true)},
    {"the frame open at the resize ends", 3, {armed(true), end()}, State::armed(false)},
    {"the next frame is the one examined",
     3,
     {armed(true), end(), begin()},
     State::candidate(false)},
    {"a frame more than 2 s after the resize", 3, {armed(), begin(2.5)}, State::off()},
    {"text after the resize and before any frame", 3, {armed(), text()}, State::off()},
    {"a plain erase before any frame", 3, {armed(), el2(0)}, State::off()},
    {"home, then every row erased top down", 3, concat({armed()}, homeAndSweep3),
     State::repainting()},
    {"SGR, cursor moves and the frame's own modes before home", 3,
     concat({armed()}, {begin(), csi('m', {1}), csi('C', {3}), csi('h', {2026, 25}, "?"),
                        csi('l', {25}, "?"), csi('H', {1, 1}), el2(0)}),
     State::sweeping(1)},
    {"home given as 0;0", 3, {armed(), begin(), csi('f', {0, 0}), el2(0)}, State::sweeping(1)},
    {"an OSC before the sweep completes",
     3,
     {armed(), begin(), csi('H'), el2(0), nonCSI()},
     State::skippingFrame()},
    {"an ESC sequence in a candidate frame",
     3,
     {armed(), begin(), nonCSI()},
     State::skippingFrame()},
    {"row 1 erased before row 0", 3, {armed(), begin(), csi('H'), el2(1)}, State::skippingFrame()},
    {"an erase before the cursor went home",
     3,
     {armed(), begin(), csi('K', {2})},
     State::skippingFrame()},
    {"a scroll region set",
     3,
     {armed(), begin(), csi('H'), el2(0, true, false)},
     State::skippingFrame()},
    {"outside synchronized output",
     3,
     {armed(), begin(), csi('H'), el2(0, false)},
     State::skippingFrame()},
    {"the cursor placed elsewhere",
     3,
     {armed(), begin(), csi('H', {5, 1})},
     State::skippingFrame()},
    {"another private mode", 3, {armed(), begin(), csi('h', {1049}, "?")}, State::skippingFrame()},
    {"a cursor move by two rows while sweeping",
     3,
     {armed(), begin(), csi('H'), el2(0), csi('B', {2})},
     State::skippingFrame()},
    {"the frame's mode switches while sweeping",
     3,
     {armed(), begin(), csi('H'), el2(0), csi('l', {25}, "?")},
     State::skippingFrame()},
    {"text while sweeping",
     3,
     {armed(), begin(), csi('H'), el2(0), text()},
     State::skippingFrame()},
    {"a skipped frame leaves the buffer armed",
     3,
     {armed(), begin(), nonCSI(), end()},
     State::armed(false)},
    {"and the repaint in the frame after it is recognised", 3,
     concat({armed(), begin(), nonCSI(), end()}, homeAndSweep3), State::repainting()},
    {"a one-row screen repaints at its only erase",
     1,
     {armed(), begin(), csi('H'), el2(0)},
     State::repainting()},
    {"a new resize re-arms from any state", 3,
     concat(concat({armed()}, homeAndSweep3), {armed(true)}), State::armed(true)},
};

// Plays a byte stream of printable ASCII, CR, LF, CSI sequences and OSC strings into the
// fixture's buffer the way the emulator will: the parser's hooks first, then the operation (the
// cursor home and down, the erase of a whole line, synchronized output on and off).
class FrameDriver {
public:
    // Keeps a reference to the fixture, which must outlive the driver. The time is fixed, so every
    // frame of one driver begins at the same moment.
    FrameDriver(ScreenFixture &f, double now) : f_(f), now_(now) {}

    // Each byte or sequence is first reported through a hook and only then carried out, so the
    // buffer judges it by the state before it takes effect.
    void feed(std::string_view bytes) {
        Buffer &b = f_.buffer;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                // csi returns the index of the final byte, and the loop's own increment steps past
                // it.
                i = csi(bytes, i + 2);
            } else if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == ']') {
                i = bytes.find('\a', i);
                // The whole OSC string counts as one report, and its text never reaches the
                // screen.
                b.repaintOverflowNoteNonCSISequence();
            } else if (c == '\r') {
                // A carriage return counts as text for the recognition.
                b.repaintOverflowDisarmIfPending();
                b.setX(0);
            } else {
                b.repaintOverflowDisarmIfPending();
                // Line feeds come through here too, so the fixture's write moves the cursor and
                // scrolls.
                f_.write(std::string_view(&c, 1));
            }
        }
    }
    // Counts the frame ends that reported a removed duplicate.
    int framesDeduplicated = 0;

private:
    // Reads parameters and collected characters from index i, just after the bracket, up to the
    // final byte. "4;40" gives {4, 40}: each digit multiplies the last entry by ten and adds to
    // it, and a semicolon opens a new entry at 0.
    std::size_t csi(std::string_view bytes, std::size_t i) {
        Buffer &b = f_.buffer;
        std::string collect;
        std::vector<std::int64_t> pars{0};
        for (; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c >= '0' && c <= '9')
                pars.back() = pars.back() * 10 + (c - '0');
            else if (c == ';')
                pars.push_back(0);
            else if (c == '?' || c == ' ' || c == '$')
                collect += c;
            else
                break;
        }
        const auto code = static_cast<std::uint8_t>(bytes[i]);
        b.repaintOverflowObserveCSI(code, pars,
                                    std::vector<std::uint8_t>(collect.begin(), collect.end()));
        // Goes home whatever the parameters are, so the streams fed here can use H for nothing
        // else.
        if (code == 'H') {
            b.setX(0);
            b.setY(0);
        } else if (code == 'B') {
            // A parameter of 0 moves one row, and the cursor stops at the last row: from row 2 of
            // 4, a move by 5 ends at row 3.
            b.setY(std::min(b.y() + std::max<std::int64_t>(1, pars[0]), b.rows() - 1));
        } else if (code == 'K' && pars == std::vector<std::int64_t>{2}) {
            f_.row(b.y()).replaceCells(0, b.cols(), Buffer::getNullCell());
            // The driver has no scroll region, so it always reports the full one. The row passed
            // is the cursor's, since the erase does not move it.
            b.noteRepaintSweepEL2(b.y(), b.rows(), sync_, true);
        } else if (collect == "?" && pars[0] == 2026) {
            // Only a real change of the mode begins or ends a frame; setting it twice does not
            // start a second one.
            if (code == 'h' && !sync_) {
                sync_ = true;
                b.repaintOverflowFrameBegan(now_);
            } else if (code == 'l' && sync_) {
                sync_ = false;
                if (b.repaintOverflowFrameEnded())
                    ++framesDeduplicated;
            }
        }
        return i;
    }

    ScreenFixture &f_;
    double now_;
    bool sync_ = false;
};

// The scrollback and the screen as trimmed text lines.
std::vector<std::string> ringLines(ScreenFixture &f) {
    std::vector<std::string> out;
    for (const std::string &row : f.ringText()) {
        std::string line = row;
        // ringText shows empty cells as dots, so a dot in the text itself becomes a space as well.
        std::replace(line.begin(), line.end(), '.', ' ');
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Without a fixture directory the result is an empty string, which the recorded repaint test turns
// into a hint to record the files.
std::string fixture(const char *name) {
    const auto dir = fixtureDir();
    return dir ? readBytes(*dir / (std::string(name) + ".bin")) : std::string();
}

} // namespace

TEST(BufferRepaint, StateMachine) {
    for (const StateCase &c : stateCases) {
        SCOPED_TRACE(c.name);
        // Scrollback is required, as arming has no effect on a buffer without it.
        ScreenFixture f(8, c.rows, 20);
        play(f.buffer, c.events);
        // Descriptions include the state's payload, such as the next row, and make a failure
        // readable.
        EXPECT_EQ(f.buffer.repaintOverflow().description(), c.expected.description());
        if (c.expected.kind == State::Case::repainting ||
            c.expected.kind == State::Case::sweeping) {
            // Compares line objects, not indexes or text: the same line can be found again after
            // scrolling has changed its index.
            EXPECT_EQ(f.buffer.repaintRenderStart, f.buffer.lines().line(f.buffer.yBase()))
                << "the line at the top of the screen when the sweep began";
        }
    }
}

TEST(BufferRepaint, ArmingTraceAndBuffersWithoutScrollback) {
    // Without scrollback there is nowhere for an old copy to pile up, and the buffer stays off.
    ScreenFixture alt(8, 3, std::nullopt);
    alt.buffer.armRepaintOverflow(false, 10);
    EXPECT_EQ(alt.buffer.repaintOverflow(), State::off());

    ScreenFixture f(8, 3, 20);
    f.buffer.armRepaintOverflow(true, 10);
    // A reference to the live trace, so the checks further down see the entries added after this
    // point.
    const auto &trace = f.buffer.repaintTrace();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0], "off → armed(waitFrameEnd: true) yBase=0");
    EXPECT_EQ(trace[1], "armed frameOpen=true yBase=0 cols=8");
    // No arm event is played, so the deadline of 10 set above still applies; armedAt 8.0 puts the
    // frame at 8.5, in time. The leading end() closes the frame that was open when the buffer was
    // armed.
    play(f.buffer, {end(), begin(), csi('H'), el2(0), csi('B'), el2(1), csi('B'), el2(2)}, 8.0);
    // Steps from one sweeping row to the next are not traced.
    EXPECT_EQ(std::vector<std::string>(trace.end() - 2, trace.end()),
              (std::vector<std::string>{"candidate(sawCUP: true) → sweeping(next: 1) yBase=0",
                                        "sweeping(next: 2) → repainting yBase=0"}));
    // Arms far more often than the trace may grow, to show that its length stops at the limit.
    for (int i = 0; i < 300; ++i)
        f.buffer.armRepaintOverflow(i % 2 == 0, 10);
    EXPECT_EQ(f.buffer.repaintTrace().size(), Buffer::repaintTraceLimit);
    // Clearing the buffer also gives up a pending recognition.
    f.buffer.clear();
    EXPECT_EQ(f.buffer.repaintOverflow(), State::off());
}

TEST(BufferRepaint, RecordedRepaintAfterAResizeLeavesOneCopy) {
    const std::string screen = fixture("repaint-screen");
    const std::string frame = fixture("repaint-frame");
    ASSERT_FALSE(screen.empty() || frame.empty()) << "run tests/fixtures/terminal/record.sh";
    ScreenFixture f(20, 6, 100);
    FrameDriver driver(f, 50.0);
    driver.feed(screen);
    // The window loses two rows with the cursor on the bottom row: the first two rows of the
    // program's screen go to the scrollback.
    f.buffer.resize(20, 4);
    // The deadline is that of a resize at 49, one second before the driver's frame time.
    f.buffer.armRepaintOverflow(false, 50.0 - 1 + Buffer::repaintGraceSeconds);
    // Read after the resize, so that the difference below comes from the frame alone.
    const std::int64_t linesTop = f.buffer.linesTop;
    driver.feed(frame);
    EXPECT_EQ(driver.framesDeduplicated, 1);
    EXPECT_EQ(ringLines(f),
              (std::vector<std::string>{"h1", "h2", "h3", "== monitor v1 ==", "cpu 12% mem 40%", "",
                                        "proc alpha 1", "proc beta 2", "q quit"}));
    // The ring had 11 lines: 5 old ones and 6 of the new drawing. Removing 2 leaves 9, and with 4
    // rows on the screen its top is at 9 - 4 = 5.
    EXPECT_EQ(f.buffer.yBase(), 5);
    EXPECT_EQ(f.buffer.yDisp(), 5);
    EXPECT_EQ(f.buffer.linesTop, linesTop + 2) << "removed lines count as trimmed";
    EXPECT_EQ(f.buffer.repaintOverflow(), State::off());
    EXPECT_EQ(f.buffer.repaintTrace().back(), "repainting → off yBase=5");
    bool deduped = false;
    for (const auto &line : f.buffer.repaintTrace())
        deduped |= line.rfind("deduped(A) x=3 count=2 j=5 rendered=6", 0) == 0;
    EXPECT_TRUE(deduped);
}

TEST(BufferRepaint, ARepaintShowingOtherTextKeepsTheOldOne) {
    ScreenFixture f(20, 6, 100);
    FrameDriver driver(f, 50.0);
    driver.feed(fixture("repaint-screen"));
    f.buffer.resize(20, 4);
    // The deadline of 51 lies after the driver's time of 50, so the frame is examined and only the
    // text decides.
    f.buffer.armRepaintOverflow(false, 51.0);
    driver.feed(fixture("repaint-frame-changed"));
    EXPECT_EQ(driver.framesDeduplicated, 0);
    // The 5 lines above the new drawing and its own 6.
    EXPECT_EQ(f.buffer.lines().count(), 11) << "both copies stay";
    // The reason is the last entry but one, because the return to off is traced after it.
    EXPECT_EQ(f.buffer.repaintTrace()[f.buffer.repaintTrace().size() - 2].rfind(
                  "dedupe: old rendering not found j=5", 0),
              0u);
}

// Above a new drawing that starts at the top of the screen (the render start at yBase) lie
// old lines; what is removed, if anything, must be exactly text the new drawing shows again.
TEST(BufferRepaint, OnlyExactBlockMatchesAreRemoved) {
    // The history ends up entirely above the screen and the new drawing fills it exactly. A
    // removed count of 0 also means that dedupeRepaint must return false.
    struct Case {
        const char *name;
        std::vector<std::string> history; // above the screen
        std::vector<std::string> screen;  // the new drawing
        std::int64_t removed;
    };
    // At 15 characters this is long enough to identify a block; the last case shows that "ok ok"
    // is not.
    const std::string panel = "PANEL header 42";
    const std::string list = "items: one two three";
    const Case cases[] = {
        {"the same block right above", {"$ top", panel}, {panel, "", list}, 1},
        {"the same block with borders and other spacing",
         {"$ top", "\u2502 PANEL  header 42 \u2502"},
         {panel, "", list},
         1},
        {"the same two blocks further up", {"$ top", panel, "", list, ""}, {panel, "", list}, 4},
        {"only the start of the new block (a prefix)",
         {"$ top", "PANEL header"},
         {panel, "", list},
         0},
        {"the same characters in another order",
         {"$ top", "42 header PANEL"},
         {panel, "", list},
         0},
        {"a common start of more than 15 characters",
         {"$ top", "items: one two three five"},
         {"items: one two three four", "", "more"},
         0},
        {"a block between that the new drawing does not show",
         {"$ top", panel, "", "unrelated output line", ""},
         {panel, "", list},
         0},
        {"a later block that the new drawing does not show",
         {"$ top", panel, "", list, "", "unrelated output line", ""},
         {panel, "", list},
         0},
        {"the second blocks differ", {panel, "", "items: four five six"}, {panel, "", list}, 0},
        {"a first block shorter than 12 characters", {"ok ok", ""}, {"ok ok", "", list}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // As many rows as the drawing has lines, so its first line is the one at yBase.
        const auto rows = static_cast<std::int64_t>(c.screen.size());
        ScreenFixture f(30, rows, 100);
        std::string all;
        for (const auto &l : c.history)
            all += l + "\n";
        // No line feed after the last line: it would scroll the drawing's first line off the
        // screen.
        for (std::size_t i = 0; i < c.screen.size(); ++i)
            all += c.screen[i] + (i + 1 < c.screen.size() ? "\n" : "");
        // Box-drawing borders are written as cells of their own.
        std::string ascii;
        for (std::size_t i = 0; i < all.size(); ++i) {
            // The border character takes 3 bytes in UTF-8.
            if (all.compare(i, 3, "\u2502") == 0) {
                // Text collected so far must be written first to keep the order of the cells.
                f.write(ascii);
                ascii.clear();
                f.buffer.insertCharacter(cell(0x2502));
                // Skips two bytes; the loop's increment takes the third.
                i += 2;
            } else {
                ascii += all[i];
            }
        }
        f.write(ascii);
        const std::int64_t before = f.buffer.lines().count();
        // No sweep ran here, so the test sets what the start of a sweep would have recorded.
        f.buffer.repaintRenderStart = f.buffer.lines().line(f.buffer.yBase());
        EXPECT_EQ(f.buffer.dedupeRepaint(), c.removed > 0) << f.buffer.repaintTrace().back();
        EXPECT_EQ(before - f.buffer.lines().count(), c.removed);
        // The ring is large enough that nothing was dropped while writing, so the counter holds
        // just the removed lines.
        EXPECT_EQ(f.buffer.linesTop, c.removed);
        EXPECT_EQ(textOf(f.row(0)).substr(0, c.screen[0].size()), c.screen[0])
            << "the screen keeps the new drawing";
    }
}

TEST(BufferRepaint, SizeRuleImagesAndMissingRenderStart) {
    // A matching old drawing `old` lines above a new one of 10 lines: removed only while
    // 10 × 4 + 20 >= old.
    for (const auto &[old, removed] : {std::pair{60, true}, std::pair{100, false}}) {
        SCOPED_TRACE(old);
        // The scrollback of 500 holds either old drawing completely, so a refusal comes from the
        // size rule.
        ScreenFixture f(30, 10, 500);
        // The old drawing: the panel, then blank lines and lists up to `old` lines.
        std::vector<std::string> lines{"PANEL header 42"};
        // Blank lines take the odd indexes and lists the even ones. As 60 and 100 are even, the
        // last filler is blank and separates the old lists from the new panel.
        while (static_cast<int>(lines.size()) < old)
            lines.push_back(lines.size() % 2 ? "" : "items: one two three");
        // The new drawing fills the 10 rows of the screen.
        for (const char *l : {"PANEL header 42", "", "items: one two three"})
            lines.push_back(l);
        // Adds 7 empty lines to the 3 above, filling the 10 rows.
        lines.resize(lines.size() + 7);
        std::string all;
        for (std::size_t i = 0; i < lines.size(); ++i)
            all += lines[i] + (i + 1 < lines.size() ? "\n" : "");
        f.write(all);
        // The new drawing has to start exactly `old` lines down, or the size rule would be tested
        // with another distance.
        ASSERT_EQ(f.buffer.yBase(), old);
        f.buffer.repaintRenderStart = f.buffer.lines().line(f.buffer.yBase());
        EXPECT_EQ(f.buffer.dedupeRepaint(), removed) << f.buffer.repaintTrace().back();
        // The match is at the very first line, so a removal takes all old lines and the screen
        // starts at 0.
        EXPECT_EQ(f.buffer.yBase(), removed ? 0 : old);
    }

    ScreenFixture f(24, 3, 100);
    f.write("PANEL header 42\nPANEL header 42\n");
    EXPECT_FALSE(f.buffer.dedupeRepaint());
    EXPECT_EQ(f.buffer.repaintTrace().back(), "dedupe skipped: no render start");
    // A line object that was never in the ring, as if the recorded one had since been dropped.
    f.buffer.repaintRenderStart = std::make_shared<BufferLine>(24);
    EXPECT_FALSE(f.buffer.dedupeRepaint());
    EXPECT_EQ(f.buffer.repaintTrace().back(), "dedupe skipped: render start not found");
    f.buffer.attachImage(nullptr, 0);
    // Now the render start is valid, which leaves the attached image as the reason to refuse.
    f.buffer.repaintRenderStart = f.buffer.lines().line(f.buffer.yBase());
    EXPECT_FALSE(f.buffer.dedupeRepaint());
    EXPECT_EQ(f.buffer.repaintTrace().back(), "dedupe skipped: images");
}

// The emulator's frame begin and end drive the normal buffer, and its repaint clock is
// monotonic.
TEST(BufferRepaint, TerminalFramesAndClock) {
    auto host = makeTerminal(20, 4, 100);
    Terminal &t = host->terminal();
    const double steady =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // The margin of 5 seconds allows for a slow run, since the two clocks are read one after the
    // other.
    EXPECT_LT(std::fabs(t.hooks().repaintOverflowClock() - steady), 5.0)
        << "the default clock is the monotonic one";

    double now = 1000;
    // Captures now by reference, so the test moves time by assigning to it.
    t.hooks().repaintOverflowClock = [&] { return now; };
    Buffer &b = t.normalBuffer();
    b.armRepaintOverflow(false, now + Buffer::repaintGraceSeconds);
    t.beginSynchronizedOutput();
    EXPECT_EQ(b.repaintOverflow(), State::candidate(false));
    // Hiding the cursor is allowed in a candidate frame; the home that follows is what sets the
    // flag in the state.
    host->feed("\x1b[?25l\x1b[H");
    EXPECT_EQ(b.repaintOverflow(), State::candidate(true)) << "the parser reports each CSI";
    host->feed("\x1b]0;title\a");
    EXPECT_EQ(b.repaintOverflow(), State::skippingFrame()) << "and each OSC";
    // Ending a skipped frame arms the buffer again without waiting for another frame end.
    t.endSynchronizedOutput();
    EXPECT_EQ(b.repaintOverflow(), State::armed(false));
    // No frame is open now, so a single printed character is enough to give up.
    host->feed("x");
    EXPECT_EQ(b.repaintOverflow(), State::off()) << "printing disarms";
    EXPECT_EQ(t.repaintOverflowDiagnostics().first, "off");
    EXPECT_FALSE(t.repaintOverflowDiagnostics().second.empty());

    b.armRepaintOverflow(false, now + Buffer::repaintGraceSeconds);
    // The deadline was fixed when arming, so only the later frame begin notices that it has
    // passed.
    now += 2.5;
    t.beginSynchronizedOutput();
    EXPECT_EQ(b.repaintOverflow(), State::off()) << "past the grace period";
    t.endSynchronizedOutput();
}
