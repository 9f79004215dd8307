// Cursor movement, tab stops, the saved cursor and the conformance level.
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"

#include <algorithm>

namespace pictavo::term {

// Handlers turn one-based sequence parameters into zero-based positions in the active buffer; a
// missing, zero or negative count becomes 1. The scroll region and margins limit relative moves
// just for a cursor that has not already passed them, and origin mode shifts absolute positions by
// the region's top and, with margins on, the left margin. Saving and restoring the cursor work as
// a pair through fields of the active buffer, except for character protection, which is kept in
// the pen. Modes that the buffers also hold are written to modes_ and both buffers together.
std::int64_t Terminal::countParam(std::span<const std::int64_t> pars) {
    return !pars.empty() && pars[0] > 1 ? pars[0] : 1;
}

// Passing false allows x to equal cols_, which keeps a pending wrap; true forces it onto the last
// column. In origin mode the row is held inside the scroll region, otherwise inside the screen.
void Terminal::restrictCursor(bool limitToLastColumn) {
    Buffer &b = *buffer;
    const std::int64_t limit = limitToLastColumn ? cols_ - 1 : cols_;
    if (limit >= 0)
        b.setX(std::min(std::max<std::int64_t>(b.x(), 0), limit));
    const std::int64_t y = modes_.originMode
                               ? std::min(std::max(b.y(), b.scrollTop()), b.scrollBottom())
                               : std::min(std::max<std::int64_t>(b.y(), 0), rows_ - 1);
    b.setY(y);
    updateRange(b.y());
}

void Terminal::setCursor(std::int64_t col, std::int64_t row) {
    Buffer &b = *buffer;
    // The row being left is reported before y changes; restrictCursor reports the row arrived at.
    updateRange(b.y());
    if (modes_.originMode) {
        b.setX(col + (modes_.marginMode ? b.marginLeft() : 0));
        b.setY(row + b.scrollTop());
    } else {
        b.setX(col);
        b.setY(row);
    }
    restrictCursor(true);
}

// With scrollTop 5, moving up 4 from row 7 stops at 5, while from row 3, already above the region,
// it goes on to row 0.
void Terminal::cursorUp(std::int64_t n) {
    Buffer &b = *buffer;
    const std::int64_t top = b.y() >= b.scrollTop() ? b.scrollTop() : 0;
    b.setY(std::max(b.y() - n, top));
}

void Terminal::cursorDown(std::int64_t n) {
    Buffer &b = *buffer;
    const std::int64_t bottom = b.y() <= b.scrollBottom() ? b.scrollBottom() : b.rows() - 1;
    b.setY(std::min(b.y() + n, bottom));
    if (b.x() >= cols_)
        b.setX(b.x() - 1);
}

void Terminal::cursorForward(std::int64_t count) {
    Buffer &b = *buffer;
    std::int64_t limit = modes_.marginMode ? b.marginRight() : cols_ - 1;
    // A cursor already right of the margin is limited by the screen edge instead; keeping the
    // margin as limit would pull it backwards.
    if (b.x() > limit)
        limit = b.cols() - 1;
    b.setX(std::min(b.x() + std::max<std::int64_t>(count, 1), limit));
}

void Terminal::cursorBackward(std::int64_t count) {
    Buffer &b = *buffer;
    const std::int64_t m = std::max<std::int64_t>(count, 1);
    std::int64_t left = modes_.marginMode ? b.marginLeft() : 0;
    if (b.x() < left)
        left = 0;
    // The extra column past the right margin admits the pending-wrap position, which still belongs
    // to the margin area.
    const bool reverse =
        modes_.reverseWraparound && modes_.wraparound &&
        (!modes_.marginMode || (b.x() >= b.marginLeft() && b.x() <= b.marginRight() + 1));
    if (reverse) {
        const std::int64_t L = modes_.marginMode ? b.marginLeft() : 0;
        const std::int64_t R = modes_.marginMode ? b.marginRight() : cols_ - 1;
        const std::int64_t W = R - L + 1;
        // A pending wrap is first taken back to the right edge. Each row climbed then adds one
        // width: in 80 columns, going back 5 from column 2 gives -3, so the cursor climbs one row
        // to column 77. At the top of the region the climb ends and the column is held at L.
        std::int64_t c = std::min(b.x(), R) - m;
        while (c < L) {
            if (b.y() <= b.scrollTop())
                break;
            b.setY(b.y() - 1);
            c += W;
        }
        b.setX(std::max(c, L));
        return;
    }
    b.setX(std::max(b.x() - m, left));
}

void Terminal::cursorToColumn(std::int64_t n) {
    Buffer &b = *buffer;
    b.setX(
        std::min(cols_ - 1, n - 1 + (modes_.originMode && modes_.marginMode ? b.marginLeft() : 0)));
}

// In origin mode n counts from the region's top, but the cap is the last screen row, not
// scrollBottom.
void Terminal::cursorToRow(std::int64_t n) {
    Buffer &b = *buffer;
    b.setY(std::min(rows_ - 1, n - 1 + (modes_.originMode ? b.scrollTop() : 0)));
}

void Terminal::cmdCursorPosition(std::span<const std::int64_t> pars) {
    const std::int64_t row = countParam(pars) - 1;
    const std::int64_t col = pars.size() >= 2 ? (pars[1] > 1 ? pars[1] : 1) - 1 : 0;
    // The sequence gives the row first, while setCursor takes the column first.
    setCursor(col, row);
}

// Differs from cmdCursorPosition in limiting the result to the screen rather than to the scroll
// region, and in reporting no rows as changed.
void Terminal::cmdHVPosition(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    const std::int64_t row = countParam(pars) - 1;
    const std::int64_t col = pars.size() >= 2 ? (pars[1] > 1 ? pars[1] : 1) - 1 : 0;
    std::int64_t y = row + (modes_.originMode ? b.scrollTop() : 0);
    if (y >= rows_)
        y = rows_ - 1;
    std::int64_t x = col + (modes_.originMode && modes_.marginMode ? b.marginLeft() : 0);
    if (x >= cols_)
        x = cols_ - 1;
    b.setY(y);
    b.setX(x);
}

void Terminal::cmdCursorForwardTab(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    // Each step advances at least one column until the limit, so cols_ - 1 steps are enough to
    // cross the screen and a huge parameter costs no more.
    const std::int64_t count =
        !pars.empty() && pars[0] > 1 ? std::min(pars[0], std::max<std::int64_t>(cols_ - 1, 1)) : 1;
    for (std::int64_t step = 0; step < count; ++step) {
        const std::int64_t limit = modes_.marginMode ? b.marginRight() : b.cols() - 1;
        std::int64_t i = b.x() + 1;
        while (i < limit && !(i < std::int64_t(b.tabStops.size()) && b.tabStops[std::size_t(i)]))
            ++i;
        b.setX(std::min(i, limit));
    }
}

void Terminal::cmdCursorBackwardTab(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    if (b.x() > cols_)
        return;
    const std::int64_t count = !pars.empty() && pars[0] > 1 ? std::min(pars[0], b.cols()) : 1;
    for (std::int64_t step = 0; step < count; ++step) {
        // From column 0 the search starts at -1, skips the loop and is brought back to 0. Margins
        // play no part here.
        std::int64_t i = b.x() - 1;
        while (i > 0 && !(i < std::int64_t(b.tabStops.size()) && b.tabStops[std::size_t(i)]))
            --i;
        b.setX(std::max<std::int64_t>(i, 0));
    }
}

void Terminal::cmdTabSet() {
    Buffer &b = *buffer;
    if (b.x() < std::int64_t(b.tabStops.size()))
        b.tabStops[std::size_t(b.x())] = true;
}

void Terminal::cmdTabClear(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    const std::int64_t mode = pars.empty() ? 0 : pars[0];
    if (mode == 0) {
        if (b.x() < std::int64_t(b.tabStops.size()))
            b.tabStops[std::size_t(b.x())] = false;
    } else if (mode == 3) {
        // Refilling at the same size keeps the bounds checks in the tab searches valid.
        b.tabStops.assign(b.tabStops.size(), false);
    }
}

void Terminal::cmdSaveCursor(ByteSpan collect) {
    // Collected intermediate bytes mean a different sequence with the same final byte, so it is
    // ignored.
    if (!collect.empty())
        return;
    Buffer &b = *buffer;
    b.savedX = b.x();
    b.savedY = b.y();
    b.savedAttr = pen_.curAttr;
    // The table is stored by value; no value stands for plain ASCII.
    b.savedCharset = pen_.charset ? std::optional<CharSets::Table>(*pen_.charset) : std::nullopt;
    b.savedOriginMode = modes_.originMode;
    b.savedMarginMode = modes_.marginMode;
    pen_.savedCharProtection = pen_.currentCharProtection;
}

void Terminal::cmdRestoreCursor(ByteSpan collect) {
    if (!collect.empty())
        return;
    Buffer &b = *buffer;
    // The screen may have shrunk since the save. A saved pending-wrap column also comes back as
    // the last column.
    b.setX(std::min(std::max<std::int64_t>(b.savedX, 0), cols_ - 1));
    b.setY(std::min(std::max<std::int64_t>(b.savedY, 0), rows_ - 1));
    pen_.curAttr = b.savedAttr;
    pen_.charset = nullptr;
    // The pen holds a pointer, so the saved copy is matched by content to a table in
    // CharSets::all(). Pointing into the buffer's copy would let a later save change the active
    // set. Without a match the pen stays on ASCII.
    if (b.savedCharset && !b.savedCharset->empty())
        for (const auto &[designator, table] : CharSets::all())
            if (table == *b.savedCharset) {
                pen_.charset = &table;
                break;
            }
    pen_.currentCharProtection = pen_.savedCharProtection;
    modes_.originMode = b.savedOriginMode;
    setMarginModeEverywhere(b.savedMarginMode);
}

void Terminal::cmdSetConformanceLevel(std::span<const std::int64_t> pars) {
    const std::int64_t level = pars.empty() ? 0 : pars[0];
    auto from8bit = [&] {
        // A second parameter of 0 or 2 selects 8-bit controls, other values 7-bit; without one the
        // setting is left as it was. Level 61 returns before this and forces 7-bit.
        if (pars.size() >= 2)
            modes_.cc.send8bit = pars[1] == 0 || pars[1] == 2;
    };
    switch (level) {
    case 61:
        modes_.conformance = TerminalConformance::vt100;
        modes_.cc.send8bit = false;
        return;
    case 62:
        modes_.conformance = TerminalConformance::vt200;
        break;
    case 63:
        modes_.conformance = TerminalConformance::vt300;
        break;
    case 64:
        modes_.conformance = TerminalConformance::vt400;
        break;
    default:
        modes_.conformance = TerminalConformance::vt500;
        break;
    }
    from8bit();
}

// Both buffers are written, not just the active one, so switching between them cannot bring back
// an old setting. The two setters below follow the same rule.
void Terminal::setMarginModeEverywhere(bool on) {
    modes_.marginMode = on;
    normalBuffer_->marginMode = on;
    altBuffer_->marginMode = on;
}

void Terminal::setInsertModeEverywhere(bool on) {
    modes_.insertMode = on;
    normalBuffer_->insertMode = on;
    altBuffer_->insertMode = on;
}

void Terminal::setWraparoundEverywhere(bool on) {
    modes_.wraparound = on;
    normalBuffer_->wraparound = on;
    altBuffer_->wraparound = on;
}

} // namespace pictavo::term
