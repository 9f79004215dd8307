// Erasing, inserting and deleting characters, lines and columns, and repeating a character.
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"

#include <algorithm>

namespace pictavo::term {

// Rewriting the last cell raises the line's used columns to its length (and advances its
// generation) without changing any cell.
void Terminal::markWholeLineUsed(BufferLine &line) {
    // An empty line has no last cell, and the index would be -1.
    if (line.count() > 0)
        line.setCell(line.count() - 1, line[line.count() - 1]);
}

// Taken from the pen at the time of the call, so blanks follow the attributes in force when the
// command runs.
CharData Terminal::eraseCell() const {
    return Buffer::getNullCell(pen_.curAttr.eraseAttribute());
}

// y counts from yBase, the top of the live screen, and not from yDisp, so erasing is unaffected by
// how far the user has scrolled back.
BufferLine &Terminal::screenLine(std::int64_t y) {
    return buffer->lines()[buffer->yBase() + y];
}

// Erases from start up to but not including end. A cell survives if its protection bits overlap
// the mask: with mask 2 a cell marked 2 is kept and one marked 1 is blanked. Mask 0, or a pen that
// has never written a protected cell, takes the bulk route.
void Terminal::eraseSpan(BufferLine &line, std::int64_t start, std::int64_t end,
                         std::uint8_t mask) {
    const CharData blank = eraseCell();
    if (mask == 0 || !pen_.anyProtectedWritten) {
        line.replaceCells(start, end, blank);
        return;
    }
    // Callers may pass an end beyond the line, such as x + 1 with a wrap pending, so the
    // cell-by-cell route limits the range itself.
    const std::int64_t to = std::min(end, line.count());
    for (std::int64_t i = std::max<std::int64_t>(start, 0); i < to; ++i)
        if ((line[i].protection() & mask) == 0)
            line.setCell(i, blank);
    markWholeLineUsed(line);
}

// The link is a flag on the row after y, which says that it continues y. That row is absent when y
// is the last line of the list.
void Terminal::breakWrapLink(std::int64_t y) {
    Buffer &b = *buffer;
    const std::int64_t next = b.yBase() + y + 1;
    if (next < b.lines().count()) {
        BufferLine &line = b.lines()[next];
        if (line.isWrapped())
            line.setWrapped(false);
    }
}

// Must run after the erase, because it looks at what is left. If a protected last cell still has
// content, the text still runs on into the next row and the link is kept; an erase that ignores
// protection has surely blanked that cell.
void Terminal::breakWrapLinkIfLastCellErased(std::int64_t y, std::uint8_t mask) {
    if (mask != 0 && pen_.anyProtectedWritten) {
        BufferLine &line = screenLine(y);
        if (cols_ - 1 < line.count() && line.hasContent(cols_ - 1))
            return;
    }
    breakWrapLink(y);
}

// The form with '?' respects DEC protection (bit 1) and the plain form respects ISO protection
// (bit 2). If the pen is in the other mode the mask is 0 and protected cells are erased too.
std::uint8_t Terminal::eraseMask(ByteSpan collect) const {
    const bool selective = collect.size() == 1 && collect[0] == '?';
    if (selective)
        return pen_.charProtectionMode == CharProtectionMode::dec ? 1 : 0;
    return pen_.charProtectionMode == CharProtectionMode::iso ? 2 : 0;
}

void Terminal::resetBufferLine(std::int64_t y, bool clearImages, std::uint8_t mask) {
    Buffer &b = *buffer;
    BufferLine &line = screenLine(y);
    // Image removal takes a list index, hence the added yBase, whereas updateRange below takes the
    // screen row.
    if (clearImages)
        b.clearImagesFromLine(y + b.yBase());
    eraseSpan(line, 0, cols_, mask);
    line.setWrapped(false);
    line.setRenderMode(BufferLine::RenderLineMode::single);
    updateRange(y);
}

void Terminal::cmdEraseInLine(std::span<const std::int64_t> pars, ByteSpan collect) {
    Buffer &b = *buffer;
    const std::int64_t mode = pars.empty() ? 0 : pars[0];
    const std::uint8_t mask = eraseMask(collect);
    const std::int64_t y = b.y();
    const std::int64_t x = b.x();
    BufferLine &line = screenLine(y);
    switch (mode) {
    case 0:
        eraseSpan(line, x, cols_, mask);
        // With a wrap pending, x equals cols_ and the span is empty; nothing was erased, so the
        // link to the next row stays.
        if (x < cols_)
            breakWrapLinkIfLastCellErased(y, mask);
        break;
    case 1:
        // The cursor's own cell is included, hence x + 1. Erasing the start of the row also ends
        // its continuation of the row above.
        eraseSpan(line, 0, x + 1, mask);
        line.setWrapped(false);
        if (x + 1 >= cols_)
            breakWrapLinkIfLastCellErased(y, mask);
        break;
    case 2:
        eraseSpan(line, 0, cols_, mask);
        line.setWrapped(false);
        breakWrapLinkIfLastCellErased(y, mask);
        break;
    default:
        break;
    }
    // Only a plain erase of the whole line counts towards the repaint sweep; a selective erase,
    // one that respects protection, or another mode disarms a pending one.
    if (mode == 2 && mask == 0 && collect.empty()) {
        const bool fullRegion =
            b.scrollTop() == 0 && b.scrollBottom() == rows_ - 1 &&
            (!modes_.marginMode || (b.marginLeft() == 0 && b.marginRight() == cols_ - 1));
        b.noteRepaintSweepEL2(y, rows_, synchronizedOutputActive, fullRegion);
    } else {
        b.repaintOverflowDisarmIfPending();
    }
    updateRange(y);
}

void Terminal::cmdEraseInDisplay(std::span<const std::int64_t> pars, ByteSpan collect) {
    Buffer &b = *buffer;
    const std::int64_t mode = pars.empty() ? 0 : pars[0];
    const std::uint8_t mask = eraseMask(collect);
    const std::int64_t y = b.y();
    const std::int64_t x = b.x();
    switch (mode) {
    case 0: {
        updateRange(y);
        BufferLine &line = screenLine(y);
        eraseSpan(line, x, cols_, mask);
        // If the erase starts further right, the beginning of the row still continues the row
        // above, so its flag is kept.
        if (x == 0)
            line.setWrapped(false);
        // Resetting the rows below also clears the flag on row y + 1, so mode 0 needs no separate
        // call to break the link.
        for (std::int64_t r = y + 1; r < rows_; ++r)
            resetBufferLine(r, false, mask);
        updateRange(rows_ - 1);
        break;
    }
    case 1: {
        updateRange(y);
        BufferLine &line = screenLine(y);
        eraseSpan(line, 0, x + 1, mask);
        line.setWrapped(false);
        // The erase reached the last column, so the next row no longer continues this one. Rows
        // below the cursor are not reset in this mode, so the flag has to be cleared here.
        if (x + 1 >= cols_) {
            const std::int64_t next = b.yBase() + y + 1;
            if (next < b.lines().count() && b.lines()[next].isWrapped())
                b.lines()[next].setWrapped(false);
        }
        for (std::int64_t r = y - 1; r >= 0; --r)
            resetBufferLine(r, false, mask);
        updateRange(0);
        break;
    }
    case 2:
        updateRange(rows_ - 1);
        for (std::int64_t r = rows_ - 1; r >= 0; --r)
            resetBufferLine(r, true, mask);
        updateRange(0);
        kittyGraphics_->clearAllImages();
        break;
    // Drops the history and leaves the screen lines alone. With 124 lines and 24 rows the excess
    // is 100: the start index moves on by 100, the count becomes 24 and yBase goes from 100 to 0.
    // No line is copied.
    case 3: {
        CircularBufferLineList &lines = b.lines();
        const std::int64_t excess = lines.count() - rows_;
        if (excess < 1)
            break;
        const std::int64_t count = lines.count();
        lines.setStartIndex(lines.startIndex() + std::min(count, excess));
        lines.setCount(count - excess);
        b.linesTop = 0;
        b.setYBase(std::max<std::int64_t>(b.yBase() - excess, 0));
        // The view moves back by the same amount, so that it still points into the shortened list;
        // a negative yDisp is left as it is.
        if (b.yDisp() >= 0)
            b.setYDisp(std::max<std::int64_t>(b.yDisp() - excess, 0));
        break;
    }
    default:
        break;
    }
}

void Terminal::cmdEraseChars(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    const std::int64_t n = countParam(pars);
    const std::int64_t x = b.x();
    BufferLine &line = screenLine(b.y());
    // This command has no selective form, so only ISO protection is respected. DEC-protected cells
    // are overwritten through the bulk route.
    if (pen_.anyProtectedWritten && pen_.charProtectionMode == CharProtectionMode::iso)
        eraseSpan(line, x, x + n, 2);
    else
        line.replaceCells(x, x + n, eraseCell());
    // The link can break only if the span covered the last column: in 80 columns, erasing 10 from
    // column 70 does, 9 does not.
    if (x < cols_ && x + n >= cols_)
        breakWrapLinkIfLastCellErased(b.y(),
                                      pen_.charProtectionMode == CharProtectionMode::iso ? 2 : 0);
}

void Terminal::cmdInsertChars(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    const std::int64_t n = countParam(pars);
    if (modes_.marginMode && (b.x() < b.marginLeft() || b.x() > b.marginRight()))
        return;
    const std::int64_t right = modes_.marginMode ? b.marginRight() : cols_ - 1;
    // In the pending-wrap column the insertion acts on the last column: the line operation
    // would otherwise wrap the position round to column 0.
    const std::int64_t x = std::min(b.x(), right);
    screenLine(b.y()).insertCells(x, n, right, eraseCell());
    // Inserting up to the screen edge changes the last column, so the next row no longer continues
    // this one. With a right margin short of the edge that column is untouched and the link stays.
    if (!modes_.marginMode || b.marginRight() == cols_ - 1)
        breakWrapLink(b.y());
    updateRange(b.y());
}

void Terminal::cmdDeleteChars(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    std::int64_t n = countParam(pars);
    if (modes_.marginMode) {
        if (b.x() < b.marginLeft() || b.x() > b.marginRight())
            return;
        // No more cells can go than lie between the cursor and the margin: at column 75 with right
        // margin 79 the most is 5.
        n = std::min(n, b.marginRight() - b.x() + 1);
    }
    // With a wrap pending there is no cell under the cursor to delete.
    if (b.x() == b.cols())
        return;
    const std::int64_t right = modes_.marginMode ? b.marginRight() : cols_ - 1;
    screenLine(b.y()).deleteCells(b.x(), n, right, eraseCell());
    if (!modes_.marginMode || b.marginRight() == cols_ - 1)
        breakWrapLink(b.y());
    updateRange(b.y());
}

void Terminal::shiftMarginColumns(std::int64_t from, std::int64_t to, std::int64_t blankRow,
                                  const CharData &blank) {
    // Rows `to` .. `from` direction: each row in the walk takes the margin columns of its
    // neighbour on the `from` side; then the blank row's margin columns are blanked.
    Buffer &b = *buffer;
    const std::int64_t left = b.marginLeft();
    const std::int64_t len = b.marginRight() - b.marginLeft() + 1;
    if (len <= 0)
        return;
    // The walk starts at `to` and heads for `from`, so a row is read before it is overwritten.
    // Inserting at row 5 with bottom 8 copies 7 to 8, 6 to 7 and 5 to 6, then blanks 5. If both
    // ends are the same row, just the blanking happens.
    const std::int64_t step = from > to ? 1 : -1;
    for (std::int64_t r = to; r != from; r += step)
        screenLine(r).copyFrom(screenLine(r + step), left, left, len);
    screenLine(blankRow).fill(blank, left, len);
}

// A region smaller than the screen is reported once more in full, including its rows above y.
void Terminal::reportRegionFrom(std::int64_t y) {
    Buffer &b = *buffer;
    updateRange(y, b.scrollBottom(), false);
    if (!(b.scrollTop() == 0 && b.scrollBottom() == rows_ - 1))
        updateRange(b.scrollTop(), b.scrollBottom(), false);
}

// Removing before inserting keeps the line count steady, so lines outside the region keep their
// indexes. insertRow is a position after the removal: removing 20 and inserting at 5 moves rows 5
// to 19 down to 6 to 20, while removing 5 and inserting at 20 moves rows 6 to 20 up to 5 to 19.
void Terminal::moveRegionLines(std::int64_t removeRow, std::int64_t insertRow,
                               const CharData &blank) {
    Buffer &b = *buffer;
    CircularBufferLineList &lines = b.lines();
    const std::int64_t yBase = b.yBase();
    auto report = [&](std::int64_t index) { updateRange(b, index - yBase, false); };
    const std::int64_t removeAt = yBase + removeRow;
    // Images are detached while the index still refers to this line; after the splice it refers to
    // its neighbour.
    if (lines.line(removeAt)->hasImages())
        b.clearImagesFromLine(removeAt);
    lines.splice(removeAt, 1, {}, report);
    auto fresh = std::make_shared<BufferLine>(b.cols(), blank);
    lines.splice(yBase + insertRow, 0, {fresh}, report);
}

void Terminal::cmdInsertLines(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    const std::int64_t y = b.y();
    if (y < b.scrollTop() || y > b.scrollBottom())
        return;
    const std::int64_t limit = 2 * b.lines().maxLength();
    std::int64_t count = !pars.empty() && pars[0] > 1 ? std::min(pars[0], limit) : 1;
    const CharData blank = eraseCell();
    if (modes_.marginMode) {
        if (b.x() >= b.marginLeft() && b.x() <= b.marginRight()) {
            count = std::min(count, b.scrollBottom() - y + 1);
            for (std::int64_t i = 0; i < count; ++i)
                shiftMarginColumns(y, b.scrollBottom(), y, blank);
        }
    } else {
        // Lines pushed past the region's bottom are lost, so more rounds than there are rows from
        // the cursor down would change nothing: at row 5 with bottom 20 that is 16.
        count = std::min(count, b.scrollBottom() - y + 1);
        for (std::int64_t i = 0; i < count; ++i)
            moveRegionLines(b.scrollBottom(), y, blank);
    }
    reportRegionFrom(y);
}

void Terminal::cmdDeleteLines(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    // Brings a pending-wrap column back to the last one, so the margin test below can accept it,
    // and in origin mode pulls the row into the region. y is read afterwards for that reason.
    restrictCursor(true);
    const std::int64_t y = b.y();
    std::int64_t count = !pars.empty() && pars[0] > 1 ? std::min(pars[0], b.rows() + 1) : 1;
    const CharData blank = eraseCell();
    if (y >= b.scrollTop() && y <= b.scrollBottom()) {
        count = std::min(count, b.scrollBottom() - y + 1);
        if (modes_.marginMode) {
            if (b.x() >= b.marginLeft() && b.x() <= b.marginRight())
                for (std::int64_t i = 0; i < count; ++i)
                    shiftMarginColumns(b.scrollBottom(), y, b.scrollBottom(), blank);
        } else {
            for (std::int64_t i = 0; i < count; ++i)
                moveRegionLines(y, b.scrollBottom(), blank);
        }
    }
    reportRegionFrom(y);
}

void Terminal::insertColumnBlanks(std::int64_t row, std::int64_t x, std::int64_t n,
                                  std::int64_t right, const CharData &blank, bool insert) {
    BufferLine &line = screenLine(row);
    if (insert)
        line.insertCells(x, n, right, blank);
    else
        line.deleteCells(x, n, right, blank);
    // Shifted cells no longer follow on from the row above, so the row stops being a continuation.
    line.setWrapped(false);
    markWholeLineUsed(line);
}

// Produces a real space one column wide, with the default foreground and the pen's background,
// unlike the null cell from eraseCell that inserted columns receive.
CharData Terminal::spaceWithBackground() const {
    return CharData(Attribute(Attribute::Color::defaultColor(), pen_.curAttr.bg()), U' ', 1);
}

void Terminal::cmdInsertColumns(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    const std::int64_t x = b.x();
    if ((modes_.marginMode && x < b.marginLeft()) || x > b.marginRight())
        return;
    const std::int64_t n = countParam(pars);
    const std::int64_t right = modes_.marginMode ? b.marginRight() : cols_ - 1;
    const CharData blank = eraseCell();
    // The shift applies to each row of the scroll region, not just the cursor's, so the columns
    // stay aligned.
    for (std::int64_t r = b.scrollTop(); r <= b.scrollBottom(); ++r)
        insertColumnBlanks(r, x, n, right, blank, true);
}

void Terminal::cmdDeleteColumns(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    const std::int64_t x = b.x();
    const std::int64_t y = b.y();
    // Unlike column insertion, this also needs the cursor's row to be inside the scroll region.
    if (y < b.scrollTop() || y > b.scrollBottom() || x == b.cols())
        return;
    if (modes_.marginMode && (x < b.marginLeft() || x > b.marginRight()))
        return;
    const std::int64_t n = countParam(pars);
    const std::int64_t right = modes_.marginMode ? b.marginRight() : cols_ - 1;
    const CharData blank = spaceWithBackground();
    for (std::int64_t r = b.scrollTop(); r <= b.scrollBottom(); ++r)
        insertColumnBlanks(r, x, n, right, blank, false);
    updateRange(b.scrollTop(), b.scrollBottom(), false);
}

void Terminal::cmdRepeatPrecedingCharacter(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    // The cap is two screenfuls: 3840 repeats for 80 by 24.
    const std::int64_t count =
        !pars.empty() && pars[0] > 1 ? std::min(pars[0], 2 * cols_ * rows_) : 1;
    // At column 0 there is no preceding cell on the row, and this cell with code 0 is what gets
    // repeated.
    CharData cell(Attribute::plainDefault, 0, 1);
    if (b.x() > 0) {
        BufferLine &line = screenLine(b.y());
        // The cell is copied before repeatCharacter writes to the line. With a wrap pending, x - 1
        // is the last column, which holds the character just printed.
        if (line.count() > 0)
            cell = line[std::min(b.x() - 1, line.count() - 1)];
    }
    b.repeatCharacter(cell, count);
    updateRange(b.y());
}

} // namespace pictavo::term
