// Removal of the duplicate screen a full-screen program repaints after a resize.
#include "terminal/buffer/Buffer.h"

#include "terminal/support/CellText.h"

#include <algorithm>
#include <unordered_map>

namespace pictavo::term {

namespace {

using Text = std::u32string;

// Counted in lines above yBase_: how far up the search for the remembered first screen line goes,
// since a long repaint can scroll it well into the scrollback.
constexpr std::int64_t renderStartSearch = 4000;
constexpr std::int64_t prefixWalkLimit = 400;
constexpr std::int64_t nearestBlockSearch = 4000;
// Counted in characters after normalisation, not in cells or bytes. It applies to the new first
// block and to the old block Method B compares with it, so that a very short text cannot match by
// chance.
constexpr std::size_t minimumBlock = 12;

// Borders that full-screen programs draw around their panes, and that a narrower or wider
// repaint draws differently.
bool isDroppedBoxCharacter(char32_t c) {
    switch (c) {
    case 0x2502:
    case 0x2500:
    case 0x253C:
    case 0x251C:
    case 0x2524:
    case 0x250C:
    case 0x2510:
    case 0x2514:
    case 0x2518:
    case 0x252C:
    case 0x2534:
    case 0x2551:
    case 0x2550:
    case 0x256C:
        return true;
    default:
        return false;
    }
}

// The text of a line as the comparisons see it: cells up to the trimmed length, whitespace,
// empty cells and box borders dropped, nothing after an ellipsis, no leading sign.
Text normalizedText(const BufferLine &line) {
    Text out;
    const std::int64_t end = line.getTrimmedLength();
    for (std::int64_t i = 0; i < end; ++i) {
        const char32_t c = line[i].getCharacter();
        // Text cut short with an ellipsis depends on the width, so the rest is ignored: "Loading…
        // 12%" and "Loading… 80%" both become "Loading".
        if (c == 0x2026)
            break;
        if (c == 0 || isWhitespace(c) || isDroppedBoxCharacter(c))
            continue;
        out += c;
    }
    // Tested after spaces and borders are gone, so the sign need not be in the first column. Just
    // one is removed: "--x" becomes "-x", and a line holding a lone "-" counts as blank and ends a
    // block.
    if (!out.empty() && (out.front() == U'+' || out.front() == U'-'))
        out.erase(0, 1);
    return out;
}

// The limit counts code points, so a shortened text never ends inside a UTF-8 sequence.
std::string utf8(const Text &text, std::size_t limit = std::string::npos) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i)
        appendUtf8(out, text[i]);
    return out;
}

// Normalised line texts of one ring, computed once per line.
class RingText {
public:
    // Texts are cached by line index, so an instance is valid only while no line moves or changes.
    // dedupeRepaint takes its last text from it before the splice.
    explicit RingText(CircularBufferLineList &lines) : lines_(lines) {}
    // The returned reference survives later calls, because an unordered_map does not move its
    // elements when it grows.
    const Text &at(std::int64_t i) {
        auto it = cache_.find(i);
        if (it == cache_.end())
            it = cache_.emplace(i, normalizedText(lines_[i])).first;
        return it->second;
    }
    bool blank(std::int64_t i) { return at(i).empty(); }
    // The block of consecutive non-blank lines from `from`, ending before `limit`; `end` gets
    // the index after its last line.
    Text block(std::int64_t from, std::int64_t limit, std::int64_t *end = nullptr) {
        // Lines are joined without a separator, so the same paragraph compares equal at two
        // widths: "hello wor" + "ld" and "hello" + "world" both give "helloworld". If `from` is
        // itself blank, the result is empty and `end` equals `from`; loops over blocks therefore
        // start from nextNonBlank, or they would not advance.
        Text out;
        std::int64_t i = from;
        for (; i < limit && !blank(i); ++i)
            out += at(i);
        if (end)
            *end = i;
        return out;
    }
    // The first non-blank line in [from, limit), or -1.
    std::int64_t nextNonBlank(std::int64_t from, std::int64_t limit) {
        for (std::int64_t i = from; i < limit; ++i)
            if (!blank(i))
                return i;
        return -1;
    }

private:
    CircularBufferLineList &lines_;
    std::unordered_map<std::int64_t, Text> cache_;
};

} // namespace

std::string Buffer::RepaintOverflow::description() const {
    // `flag` has a meaning per state: for armed, a frame that was already open must end first; for
    // candidate, the cursor has been sent home. `next` is the row the sweep must erase next.
    switch (kind) {
    case Case::armed:
        return std::string("armed(waitFrameEnd: ") + (flag ? "true" : "false") + ")";
    case Case::candidate:
        return std::string("candidate(sawCUP: ") + (flag ? "true" : "false") + ")";
    case Case::sweeping:
        return "sweeping(next: " + std::to_string(next) + ")";
    case Case::off:
        return "off";
    case Case::repainting:
        return "repainting";
    case Case::skippingFrame:
        return "skippingFrame";
    }
    return "off";
}

void Buffer::appendRepaintTrace(std::string line) {
    repaintTrace_.push_back(std::move(line));
    // The oldest entries go first, so the trace stays bounded however long the buffer lives.
    while (repaintTrace_.size() > repaintTraceLimit)
        repaintTrace_.pop_front();
}

// State changes go through here, so that reaching off also releases the remembered render start
// and each real change leaves a trace entry.
void Buffer::setRepaintOverflow(const RepaintOverflow &state) {
    const RepaintOverflow old = repaintOverflow_;
    repaintOverflow_ = state;
    if (state.kind == RepaintOverflow::Case::off)
        repaintRenderStart.reset();
    // Steps within a sweep are not traced, or they would crowd out the rest: on 24 rows,
    // sweeping(1) to sweeping(23) alone would add 22 entries.
    const bool sweepStep = old.kind == RepaintOverflow::Case::sweeping &&
                           state.kind == RepaintOverflow::Case::sweeping;
    if (!(old == state) && !sweepStep)
        appendRepaintTrace(old.description() + " → " + state.description() +
                           " yBase=" + std::to_string(yBase_));
}

// Without scrollback the state is simply off. With `frameOpen` set, the frame in progress is not
// examined: armed(true) ignores frame starts until repaintOverflowFrameEnded turns it into
// armed(false).
void Buffer::armRepaintOverflow(bool frameOpen, double deadline) {
    if (!hasScrollback_) {
        setRepaintOverflow(RepaintOverflow::off());
        return;
    }
    setRepaintOverflow(RepaintOverflow::armed(frameOpen));
    repaintDeadline = deadline;
    // Entering armed does not clear the render start by itself, so one left from an earlier round
    // is dropped here.
    repaintRenderStart.reset();
    appendRepaintTrace(std::string("armed frameOpen=") + (frameOpen ? "true" : "false") +
                       " yBase=" + std::to_string(yBase_) + " cols=" + std::to_string(cols_));
}

void Buffer::repaintOverflowFrameBegan(double now) {
    // The deadline is inclusive and limits when a frame may begin, not when it ends. It is not
    // renewed when a rejected frame returns the state to armed(false), so later frames get a try
    // only until the same moment.
    if (repaintOverflow_ == RepaintOverflow::armed(false))
        setRepaintOverflow(now <= repaintDeadline ? RepaintOverflow::candidate(false)
                                                  : RepaintOverflow::off());
}

void Buffer::repaintOverflowObserveCSI(std::uint8_t code, std::span<const std::int64_t> pars,
                                       std::span<const std::uint8_t> collect) {
    using C = RepaintOverflow::Case;
    const C kind = repaintOverflow_.kind;
    // Other states have nothing to judge: before candidate no frame is being examined, and in
    // repainting the program may send whatever it needs to draw.
    if (kind != C::candidate && kind != C::sweeping)
        return;
    // The parser reports a sequence without parameters as the single default 0.
    const bool noPars = pars.empty() || (pars.size() == 1 && pars[0] == 0);
    auto parsAre = [&](std::initializer_list<std::int64_t> want) {
        return pars.size() == want.size() && std::equal(want.begin(), want.end(), pars.begin());
    };
    const RepaintOverflow skip = RepaintOverflow::skippingFrame();

    // During the sweep only "erase whole line" and "down one row" are accepted. Neither advances
    // the state here; noteRepaintSweepEL2 does that, as it knows which row was erased.
    if (kind == C::sweeping) {
        if (!collect.empty())
            setRepaintOverflow(skip);
        else if ((code == 'K' && parsAre({2})) || (code == 'B' && (noPars || parsAre({1}))))
            return;
        else
            setRepaintOverflow(skip);
        return;
    }

    const bool sawCUP = repaintOverflow_.flag;
    if (collect.size() == 1 && collect[0] == '?' && (code == 'h' || code == 'l')) {
        // The frame's own synchronized-output and cursor-visibility switches.
        const bool own = std::all_of(pars.begin(), pars.end(),
                                     [](std::int64_t p) { return p == 2026 || p == 25 || p == 0; });
        if (!own)
            setRepaintOverflow(skip);
        return;
    }
    if (!collect.empty()) {
        setRepaintOverflow(skip);
        return;
    }
    switch (code) {
    case 'H':
    case 'f':
        // These are the spellings of "go to the top left corner"; a single 0 is already covered by
        // `noPars`. Any other target, such as row 5, means that the frame updates part of the
        // screen.
        if (noPars || parsAre({1}) || parsAre({1, 1}) || parsAre({0, 0}))
            setRepaintOverflow(RepaintOverflow::candidate(true));
        else
            setRepaintOverflow(skip);
        return;
    // Relative moves and colour changes erase nothing and keep the state, including `sawCUP`. A
    // move away from the top row is still caught, because the first erase must be on row 0.
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'm':
        return;
    case 'K':
        // Erasing a whole line counts as the start of a sweep only after the cursor went home;
        // partial erases reject the frame.
        if (!(sawCUP && parsAre({2})))
            setRepaintOverflow(skip);
        return;
    default:
        setRepaintOverflow(skip);
        return;
    }
}

// Follows the sweep row by row. With 3 rows, erasing row 0 gives sweeping(1), row 1 gives
// sweeping(2) and row 2 gives repainting. A skipped or repeated row, a missing `sync` or a partial
// region rejects the frame.
void Buffer::noteRepaintSweepEL2(std::int64_t y, std::int64_t rows, bool sync, bool fullRegion) {
    using C = RepaintOverflow::Case;
    switch (repaintOverflow_.kind) {
    case C::candidate:
        if (repaintOverflow_.flag && sync && fullRegion && y == 0) {
            // The line object is remembered, not its index: the repaint may scroll, and trimming
            // the ring would shift indexes. A null value makes dedupeRepaint give up.
            repaintRenderStart = yBase_ < lines_.count() ? lines_.line(yBase_) : nullptr;
            setRepaintOverflow(rows < 2 ? RepaintOverflow::repainting()
                                        : RepaintOverflow::sweeping(1));
        } else {
            setRepaintOverflow(RepaintOverflow::skippingFrame());
        }
        return;
    case C::sweeping:
        if (sync && fullRegion && y == repaintOverflow_.next)
            setRepaintOverflow(y + 1 < rows ? RepaintOverflow::sweeping(y + 1)
                                            : RepaintOverflow::repainting());
        else
            setRepaintOverflow(RepaintOverflow::skippingFrame());
        return;
    case C::armed:
        // A frame start would have moved armed(false) on, so this erase came outside a frame and
        // the wait ends. armed(true) is still inside the earlier frame and stays.
        if (!repaintOverflow_.flag)
            setRepaintOverflow(RepaintOverflow::off());
        return;
    default:
        return;
    }
}

// Affects only a repaint not yet recognised: repainting is left alone, and a frame under
// examination is rejected but can be followed by another try.
void Buffer::repaintOverflowDisarmIfPending() {
    using C = RepaintOverflow::Case;
    switch (repaintOverflow_.kind) {
    case C::armed:
        if (!repaintOverflow_.flag)
            setRepaintOverflow(RepaintOverflow::off());
        return;
    case C::candidate:
    case C::sweeping:
        setRepaintOverflow(RepaintOverflow::skippingFrame());
        return;
    default:
        return;
    }
}

void Buffer::repaintOverflowNoteNonCSISequence() {
    using C = RepaintOverflow::Case;
    if (repaintOverflow_.kind == C::candidate || repaintOverflow_.kind == C::sweeping)
        setRepaintOverflow(RepaintOverflow::skippingFrame());
}

// Returns true only when lines were removed, meaning that indexes into the buffer have shifted.
bool Buffer::repaintOverflowFrameEnded() {
    using C = RepaintOverflow::Case;
    switch (repaintOverflow_.kind) {
    case C::armed:
    case C::candidate:
    case C::sweeping:
    case C::skippingFrame:
        // A frame that was not a plain repaint leaves the buffer armed for the next one.
        if (repaintOverflow_.kind != C::armed || repaintOverflow_.flag)
            setRepaintOverflow(RepaintOverflow::armed(false));
        return false;
    case C::repainting: {
        // Must run before the switch to off, which clears the render start it needs. Off follows
        // whatever the result, so one arming leads to at most one removal attempt.
        const bool removed = dedupeRepaint();
        setRepaintOverflow(RepaintOverflow::off());
        return removed;
    }
    case C::off:
        return false;
    }
    return false;
}

bool Buffer::dedupeRepaint() {
    if (!repaintRenderStart) {
        appendRepaintTrace("dedupe skipped: no render start");
        return false;
    }
    // Holding the line here keeps it alive during the search, so its address cannot belong to a
    // newer line.
    const std::shared_ptr<BufferLine> start = std::move(repaintRenderStart);
    repaintRenderStart.reset();
    if (hasAnyImages()) {
        appendRepaintTrace("dedupe skipped: images");
        return false;
    }
    const std::int64_t count = lines_.count();
    std::int64_t j = -1;
    for (std::int64_t i = std::min(yBase_ + rows_, count) - 1;
         i >= std::max<std::int64_t>(0, yBase_ - renderStartSearch); --i) {
        if (lines_.line(i).get() == start.get()) {
            j = i;
            break;
        }
    }
    // The new drawing must start at or above the top of the screen. As x is at least 0, this also
    // keeps `yBase_ -= old` from going negative: j - x never exceeds yBase_.
    if (j < 0 || j > yBase_) {
        appendRepaintTrace("dedupe skipped: render start not found");
        return false;
    }

    RingText text(lines_);
    const std::int64_t u = text.nextNonBlank(j, count);
    if (u < 0) {
        appendRepaintTrace("dedupe skipped: empty render");
        return false;
    }
    // The blocks of the new drawing, in order.
    std::vector<Text> newBlocks;
    for (std::int64_t at = u; at >= 0;) {
        std::int64_t end = 0;
        newBlocks.push_back(text.block(at, count, &end));
        at = text.nextNonBlank(end, count);
    }
    // Refers to a copy in `newBlocks`, not to a line, so it can still be traced after the splice.
    const Text &fp = newBlocks.front();
    if (fp.size() < minimumBlock) {
        appendRepaintTrace("dedupe skipped: first block too short j=" + std::to_string(j) +
                           " fp=" + utf8(fp));
        return false;
    }

    std::int64_t x = -1;
    std::string label;
    // Method A: the lines right above the render start hold exactly the new first block.
    {
        // Walks upwards, putting each line in front, until the text equals the block, grows longer
        // or meets a blank line. For a block of 30 characters above which lines of 14 and 16
        // stand, the lengths are 16, then 30, a match. Text directly above the match does not
        // matter.
        Text accumulated;
        for (std::int64_t k = j - 1; k >= std::max<std::int64_t>(0, j - prefixWalkLimit); --k) {
            if (text.blank(k))
                break;
            accumulated.insert(0, text.at(k));
            if (accumulated.size() > fp.size())
                break;
            if (accumulated == fp) {
                x = k;
                label = "A";
                break;
            }
        }
    }
    // Method B: the nearest block above that equals the new first block, confirmed by the block
    // after it when both drawings have one. Everything between it and the render start is
    // removed, so each of those blocks must also be shown again by the new drawing.
    if (x < 0) {
        const Text *second = newBlocks.size() > 1 ? &newBlocks[1] : nullptr;
        for (std::int64_t n = j - 1; n >= std::max<std::int64_t>(0, j - nearestBlockSearch); --n) {
            if (text.blank(n))
                continue;
            std::int64_t end = 0;
            // Bounded by j, so an old block never takes in lines of the new drawing.
            const Text blk = text.block(n, j, &end);
            if (blk.size() < minimumBlock || blk != fp)
                continue;
            std::string matched = "B=";
            const std::int64_t afterBlk = text.nextNonBlank(end, j);
            if (afterBlk >= 0 && second) {
                // The first block alone may also occur in unrelated text; when the next one
                // differs, the search goes on further up.
                if (text.block(afterBlk, j) != *second)
                    continue;
                matched += "2";
            }
            x = n;
            label = matched;
            break;
        }
        if (x < 0) {
            appendRepaintTrace("dedupe: old rendering not found j=" + std::to_string(j) +
                               " fp=" + utf8(fp, 40));
            return false;
        }
        // Blocks are compared whole and in any order. A single block the new drawing lacks, such
        // as output printed between the two drawings, cancels the removal, since that text would
        // be lost.
        for (std::int64_t at = text.nextNonBlank(x, j); at >= 0;) {
            std::int64_t end = 0;
            const Text old = text.block(at, j, &end);
            if (std::find(newBlocks.begin(), newBlocks.end(), old) == newBlocks.end()) {
                appendRepaintTrace("dedupe skipped: tail not covered (" + label +
                                   ") x=" + std::to_string(x) + " j=" + std::to_string(j) +
                                   " last=" + utf8(old, 30));
                return false;
            }
            at = text.nextNonBlank(end, j);
        }
    }

    const std::int64_t rendered = count - j;
    const std::int64_t old = j - x;
    // Limits the removal relative to the new drawing: with 24 rendered lines, up to 24 * 4 + 20 =
    // 116 old lines may go, and 117 are refused.
    if (rendered * 4 + 20 < old) {
        appendRepaintTrace("dedupe skipped: region " + std::to_string(old) + " lines vs render " +
                           std::to_string(rendered) + " lines (" + label +
                           ") x=" + std::to_string(x) + " j=" + std::to_string(j));
        return false;
    }
    // Read before the splice, while the indexes x and j still point at the old drawing.
    const std::string removedStart = utf8(text.block(x, j), 24);
    lines_.splice(x, old, {}, nullptr);
    // The slots past the new end would still hold lines that moved up: empty them.
    for (std::int64_t i = lines_.count(); i < count; ++i)
        lines_.set(i, nullptr);
    // The whole screen lies below the removed lines, so moving yBase_ is enough: y_ is relative to
    // it and the cursor stays on its text.
    yBase_ -= old;
    // A view above x is unaffected. With x = 40 and 30 lines removed, a view at 100 moves to 70,
    // while one at 55, inside the removed part, lands on 40, the first line after the gap.
    if (yDisp_ >= x)
        yDisp_ = std::max(yDisp_ - old, x);
    // The lines below the removed ones moved up: count them like trimmed lines, so that
    // positions kept relative to `totalLinesTrimmed` stay on the same text.
    linesTop += old;
    appendRepaintTrace("deduped(" + label + ") x=" + std::to_string(x) +
                       " count=" + std::to_string(old) + " j=" + std::to_string(j) +
                       " rendered=" + std::to_string(rendered) + " yBase→" +
                       std::to_string(yBase_) + " del=" + removedStart + " fp=" + utf8(fp, 40));
    return true;
}

} // namespace pictavo::term
