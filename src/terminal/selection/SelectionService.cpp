/*
 * Keeps the two ends of a selection and moves them as gestures, searches and trimmed lines
 * require. The gesture methods first settle the ends and the range flag, then mark the selection
 * active and notify the delegate last, so that it sees finished state. A word selection classifies
 * the character under the pointer, then either walks along the row or looks for the matching
 * bracket. Its result is stored as an anchor, which later word-mode drags grow from.
 */
#include "terminal/selection/SelectionService.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/selection/WordClass.h"

#include <algorithm>
#include <vector>

namespace pictavo::term {

namespace {

// Opener first, closer second: partner relies on this order for both directions.
constexpr std::pair<char32_t, char32_t> bracketPairs[] = {{U'(', U')'}, {U'[', U']'}, {U'{', U'}'}};

// The other bracket of a pair, looked up from the side `from` (0 the opener, 1 the closer); 0 for
// a character that is not such a bracket.
char32_t partner(char32_t c, int from) {
    for (const auto &[open, close] : bracketPairs)
        if ((from == 0 ? open : close) == c)
            return from == 0 ? close : open;
    return 0;
}
char32_t closerOf(char32_t c) {
    return partner(c, 0);
}
char32_t openerOf(char32_t c) {
    return partner(c, 1);
}

// Feeds one character to a bracket matcher; true when the outermost bracket just closed.
bool matchBracket(std::vector<char32_t> &awaited, char32_t c, char32_t pushed) {
    // `pushed` is the partner to wait for, or 0 when `c` opens nothing in the scan's direction.
    // For "(a[b])" the list grows to ")" and "]", shrinks at "]" and is empty at the last ")",
    // which returns true.
    if (pushed != 0) {
        awaited.push_back(pushed);
        return false;
    }
    // Only the innermost awaited bracket counts. In "(])" the stray "]" is passed over and ")"
    // still closes the pair.
    if (!awaited.empty() && awaited.back() == c) {
        awaited.pop_back();
        return awaited.empty();
    }
    return false;
}

} // namespace

SelectionService::SelectionService(Terminal &terminal) : terminal(terminal) {}

void SelectionService::notify() {
    if (auto delegate = terminal.delegate())
        delegate->selectionChanged(terminal);
}

// Sets the flag without reporting, so that callers notify once, after all their fields are set.
void SelectionService::activate() {
    active_ = true;
}

void SelectionService::setActive(bool value) {
    if (value != active_) {
        active_ = value;
        notify();
    }
    // Checked after the notification: the delegate still sees the pivot, and a selection it
    // activates again keeps it.
    if (!active_)
        pivot.reset();
}

void SelectionService::setSelection(Position newStart, Position newEnd) {
    const Buffer &buffer = terminal.activeBuffer();
    const std::int64_t lastCol = buffer.cols() - 1;
    const std::int64_t lastRow = std::max<std::int64_t>(buffer.lines().count() - 1, 0);
    // Column and row are capped separately: with 80 columns and 100 lines, {85, 120} becomes {79,
    // 99}.
    auto clamp = [&](Position p) {
        return Position{std::min(p.col, lastCol), std::min(p.row, lastRow)};
    };
    start = clamp(newStart);
    end = clamp(newEnd);
    hasSelectionRange = start != end;
    activate();
    notify();
}

// Begins at the `start` already stored, which setSoftStart can place beforehand. Dropping the
// anchor and going back to character mode keeps an earlier double-click from shaping the next
// drag.
void SelectionService::startSelection() {
    end = start;
    selectingRows = false;
    selectionMode = SelectionMode::character;
    wordSelectionAnchor.reset();
    hasSelectionRange = false;
    activate();
    notify();
}

void SelectionService::setSoftStart(Position bufferPosition) {
    start = end = bufferPosition;
    hasSelectionRange = false;
    activate();
    notify();
}

void SelectionService::shiftExtend(Position bufferPosition) {
    Position p = bufferPosition;
    if (selectionMode == SelectionMode::word)
        p = extendToWordBoundary(p, terminal.activeBuffer(), p.isBefore(start) ? -1 : 1);
    // When the new position lies on the other side of `start`, the old end becomes the fixed one.
    // On one row, with start 5 and end 10, extending to 2 gives start 10 and end 2, so the cells
    // already selected stay covered.
    if ((start.isBefore(end) && p.isBefore(start)) || (end.isBefore(start) && p.isAfter(start)))
        start = end;
    end = p;
    hasSelectionRange = start != end;
    activate();
    notify();
}

void SelectionService::dragExtend(Position bufferPosition) {
    Position p = bufferPosition;
    if (selectionMode == SelectionMode::word) {
        // The anchored word stays selected whichever way the drag goes. With an anchor from column
        // 4 to 9, a drag into a word at 0 to 3 selects 0 to 9, one into a word at 12 to 15 selects
        // 4 to 15, and one inside the anchor restores it exactly.
        if (wordSelectionAnchor) {
            const auto [a, b] = *wordSelectionAnchor;
            if (p.isBefore(a)) {
                start = extendToWordBoundary(p, terminal.activeBuffer(), -1);
                end = b;
            } else if (!p.isAfter(b)) {
                start = a;
                end = b;
            } else {
                start = a;
                end = extendToWordBoundary(p, terminal.activeBuffer(), 1);
            }
            hasSelectionRange = start != end;
            activate();
            notify();
            return;
        }
        p = extendToWordBoundary(p, terminal.activeBuffer(), p.isBefore(start) ? -1 : 1);
    }
    end = p;
    hasSelectionRange = p != start;
    activate();
    notify();
}

void SelectionService::select(std::int64_t row) {
    start = {0, row};
    end = {terminal.cols() - 1, row};
    hasSelectionRange = terminal.cols() != 1;
    selectingRows = true;
    selectionMode = SelectionMode::row;
    wordSelectionAnchor.reset();
    activate();
    notify();
}

void SelectionService::selectAll() {
    start = {0, 0};
    end = {terminal.cols() - 1, terminal.activeBuffer().lines().maxLength() - 1};
    hasSelectionRange = end != Position{0, 0};
    activate();
    notify();
}

void SelectionService::selectNone() {
    // An inactive selection returns here, so clearing twice reports once. The ends and
    // hasSelectionRange keep their last values; active() is what tells that nothing is selected.
    if (!active_)
        return;
    active_ = false;
    notify();
    if (!active_)
        pivot.reset();
    selectionMode = SelectionMode::character;
    wordSelectionAnchor.reset();
}

void SelectionService::scrollbackTrimmed(std::int64_t lineCount) {
    const std::int64_t n = lineCount;
    if (n <= 0 || !active_)
        return;
    if (start.row - n < 0 && end.row - n < 0) {
        selectNone();
        return;
    }
    // An end whose line is gone falls back to the default Position, the other moves up with its
    // text: trimming 10 lines takes {8, 14} to {8, 4}.
    auto shift = [n](Position p) {
        return p.row - n < 0 ? Position{} : Position{p.col, p.row - n};
    };
    start = shift(start);
    end = shift(end);
    hasSelectionRange = start != end;
    if (pivot) {
        if (pivot->row < n)
            pivot.reset();
        else
            pivot->row -= n;
    }
    // The anchor survives only when both its ends do. Without it, word-mode drags snap to word
    // edges relative to `start`.
    if (wordSelectionAnchor) {
        auto &[a, b] = *wordSelectionAnchor;
        if (a.row >= n && b.row >= n) {
            a.row -= n;
            b.row -= n;
        } else {
            wordSelectionAnchor.reset();
        }
    }
}

char32_t SelectionService::characterAt(Buffer &in, Position at) const {
    const CharData cell = in.getCharBufferRelative(at);
    if (cell.code() == 0)
        return nullChar;
    return WordClass::leadScalar(terminal.character(cell.code()));
}

SelectionService::RunClass SelectionService::classOf(char32_t c) const {
    if (c == nullChar)
        return RunClass::nul;
    if (c == U' ')
        return RunClass::blank;
    // isWordStart decides whether a run is a word, while inRun extends it with isWordCharacter, so
    // the two tests may accept different characters.
    if (WordClass::isWordStart(c))
        return RunClass::word;
    return RunClass::other;
}

bool SelectionService::inRun(RunClass run, char32_t c) const {
    switch (run) {
    case RunClass::nul:
        return c == nullChar;
    case RunClass::blank:
        return c == U' ';
    case RunClass::word:
        return WordClass::isWordCharacter(c);
    case RunClass::other:
        return false;
    }
    return false;
}

Position SelectionService::extendToWordBoundary(Position position, Buffer &in, int direction) {
    const RunClass run = classOf(characterAt(in, position));
    // Other characters form no run, so both directions return the position itself.
    if (run == RunClass::other)
        return position;
    std::int64_t col = position.col;
    if (direction < 0) {
        // Looks at the cell to the left before moving, so it stops on the run's first cell. The
        // loop to the right tests the current cell and stops one past the last. In "foo bar",
        // column 5 gives 4 and 7. Neither leaves the row.
        while (col > 0 && inRun(run, characterAt(in, {col - 1, position.row})))
            --col;
    } else {
        while (col < terminal.cols() && inRun(run, characterAt(in, {col, position.row})))
            ++col;
    }
    return {col, position.row};
}

void SelectionService::selectWordOrExpression(Position at, Buffer &in) {
    const Position p{std::clamp<std::int64_t>(at.col, 0, terminal.cols()),
                     std::max<std::int64_t>(at.row, 0)};
    const char32_t c = characterAt(in, p);
    if (closerOf(c) != 0) {
        balancedSearchForward(p, in);
    } else if (openerOf(c) != 0) {
        balancedSearchBackward(p, in);
    } else {
        if (classOf(c) == RunClass::other) {
            start = end = p;
        } else {
            start = extendToWordBoundary(p, in, -1);
            end = extendToWordBoundary(p, in, 1);
        }
        // Comparing columns is enough, because both ends lie on the row of `p`.
        hasSelectionRange = start.col != end.col;
    }
    selectionMode = SelectionMode::word;
    // Stored after every outcome, a failed bracket search included, so the following drag starts
    // from this result.
    wordSelectionAnchor = Range{start, end};
    activate();
    notify();
}

void SelectionService::balancedSearchForward(Position from, Buffer &in) {
    start = from;
    hasSelectionRange = from != end;
    // The forward search ends at the bottom row of the display, whereas the backward one runs up
    // to row 0.
    const std::int64_t lastRow = in.yDisp() + terminal.rows() - 1;
    std::vector<char32_t> awaited;
    for (std::int64_t row = from.row; row <= lastRow; ++row) {
        for (std::int64_t col = row == from.row ? from.col : 0; col < terminal.cols(); ++col) {
            const char32_t c = characterAt(in, {col, row});
            if (matchBracket(awaited, c, closerOf(c))) {
                // One past the closer, so that it is selected too: "(ab)" starting at column 3
                // ends at 7.
                end = {col + 1, row};
                hasSelectionRange = end != start;
                return;
            }
        }
    }
    // No partner was found, so the selection collapses to the bracket's position with no range.
    start = end = from;
    hasSelectionRange = false;
}

void SelectionService::balancedSearchBackward(Position from, Buffer &in) {
    end = from;
    hasSelectionRange = from != start;
    std::vector<char32_t> awaited;
    for (std::int64_t row = from.row; row >= 0; --row) {
        for (std::int64_t col = row == from.row ? from.col : terminal.cols() - 1; col >= 0; --col) {
            const char32_t c = characterAt(in, {col, row});
            if (matchBracket(awaited, c, openerOf(c))) {
                // `end` was on the closing bracket itself; moving it one cell on includes that
                // bracket.
                end.col += 1;
                start = {col, row};
                hasSelectionRange = start != end;
                return;
            }
        }
    }
    start = end = from;
    hasSelectionRange = false;
}

SelectionService::Range SelectionService::ordered() const {
    return end.isBefore(start) ? Range{end, start} : Range{start, end};
}

std::string SelectionService::getSelectedText() {
    // A drag upwards leaves `start` after `end`, so the ends are ordered before the text is read.
    const auto [first, last] = ordered();
    return terminal.getText(first, last, terminal.activeBuffer());
}

std::string SelectionService::debugDescription() const {
    auto flag = [](bool b) { return b ? std::string("true") : std::string("false"); };
    return "[Selection (active=" + flag(active_) + ", start=" + start.debugDescription() +
           " end=" + end.debugDescription() + " hasSR=" + flag(hasSelectionRange) +
           " pivot=" + (pivot ? pivot->debugDescription() : std::string("nil")) + "]";
}

} // namespace pictavo::term
