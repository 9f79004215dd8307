// Reverse index, scroll up and down, the column scrolls and the scroll region and margins.
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/Terminal.h"

#include <algorithm>

namespace pictavo::term {

namespace {

// For a row whose cells moved only between the margins: it now mixes cells of two lines, so the
// wrap flag, the pictures and the double-size mode of the old line no longer describe it.
// `ringIndex` must be the index in the buffer's lines of the same row as `line`.
void plainMarginLine(Buffer &b, BufferLine &line, std::int64_t ringIndex) {
    line.setWrapped(false);
    b.clearImagesFromLine(ringIndex);
    line.setRenderMode(BufferLine::RenderLineMode::single);
}

} // namespace

// Moves the cursor up one row, except on the top row of the scroll region, where the region's
// content moves down one row and a blank row comes in at the top.
void Terminal::reverseIndex() {
    Buffer &b = *buffer;
    restrictCursor(true);
    const std::int64_t y = b.y();
    if (y != b.scrollTop()) {
        // A cursor above the region can already be on row 0, and it stays there.
        if (y > 0)
            b.setY(y - 1);
        return;
    }
    // On the top row but outside the left and right margins, neither the cursor nor the text
    // moves.
    if (modes_.marginMode && (b.x() < b.marginLeft() || b.x() > b.marginRight()))
        return;
    CircularBufferLineList &lines = b.lines();
    const std::int64_t d = b.yBase() + y;
    if (d >= lines.count()) {
        log("reverseIndex: start index " + std::to_string(d) + " >= lines.count " +
            std::to_string(lines.count()) + ", state: y=" + std::to_string(y) +
            " yBase=" + std::to_string(b.yBase()) + " scrollTop=" + std::to_string(b.scrollTop()) +
            " scrollBottom=" + std::to_string(b.scrollBottom()) +
            " isAlternate=" + (isCurrentBufferAlternate() ? "true" : "false"));
        return;
    }
    // Margins that span the whole width (0 and 79 at 80 columns) count as none, so whole lines can
    // be moved instead of cells.
    const bool fullWidth =
        !modes_.marginMode || (b.marginLeft() < 1 && b.marginRight() >= cols_ - 1);
    if (fullWidth) {
        // The number of lines that move down, which leaves out the bottom one because it is
        // overwritten: rows 0 to 23 give 23. A region of one row gives 0 and is only blanked.
        const std::int64_t span = b.scrollBottom() - y;
        if (span > 0) {
            const std::int64_t bottom = b.yBase() + b.scrollBottom();
            // The shift drops this line, so its pictures are released while it can still be
            // reached by index.
            if (lines.line(bottom)->hasImages())
                b.clearImagesFromLine(bottom);
            if (!lines.shiftElements(d, span, 1))
                log("Assertion on reverseIndex, state was: y=" + std::to_string(y) + " scrollTop=" +
                    std::to_string(b.scrollTop()) + "  yDisp=" + std::to_string(b.yDisp()) +
                    " linesTop=" + std::to_string(b.linesTop) +
                    " isAlternate=" + (isCurrentBufferAlternate() ? "true" : "false"));
        }
        // A newly made line goes into the top slot, so that blanking it cannot touch the line that
        // has just moved down to `d + 1`.
        lines.set(d, std::make_shared<BufferLine>(b.cols(), eraseCell()));
    } else {
        shiftMarginColumns(y, b.scrollBottom(), y, eraseCell());
        for (std::int64_t r = y; r <= b.scrollBottom(); ++r)
            plainMarginLine(b, screenLine(r), b.yBase() + r);
    }
    updateRange(b.scrollTop(), b.scrollBottom(), false);
}

// Scrolls the region up one row at a time. A missing parameter, or one below 2, counts as 1. More
// steps than the region has rows would only move blanks, so the height is the last limit: 10 in a
// region of 5 rows gives 5 steps. The blanks have the default attribute, not the erase cell that
// `reverseIndex` uses.
void Terminal::cmdScrollUp(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    const std::int64_t height = b.scrollBottom() - b.scrollTop() + 1;
    const std::int64_t count =
        std::min(!pars.empty() && pars[0] > 1 ? std::min(pars[0], 2 * rows_) : 1, height);
    const CharData blank = Buffer::getNullCell(Attribute::plainDefault);
    for (std::int64_t i = 0; i < count; ++i) {
        if (modes_.marginMode)
            shiftMarginColumns(b.scrollBottom(), b.scrollTop(), b.scrollBottom(), blank);
        else
            moveRegionLines(b.scrollTop(), b.scrollBottom(), blank);
    }
    updateRange(b.scrollTop(), b.scrollBottom(), false);
}

// The counterpart of `cmdScrollUp`, with the region's ends swapped in the calls that move rows.
// The count is kept between 1 and the smaller of the screen height and the region height.
void Terminal::cmdScrollDown(std::span<const std::int64_t> pars) {
    Buffer &b = *buffer;
    const std::int64_t height = b.scrollBottom() - b.scrollTop() + 1;
    const std::int64_t count =
        std::min(std::min(std::max<std::int64_t>(pars.empty() ? 1 : pars[0], 1), rows_), height);
    const CharData blank = Buffer::getNullCell(Attribute::plainDefault);
    for (std::int64_t i = 0; i < count; ++i) {
        if (modes_.marginMode)
            shiftMarginColumns(b.scrollTop(), b.scrollBottom(), b.scrollTop(), blank);
        else
            moveRegionLines(b.scrollBottom(), b.scrollTop(), blank);
    }
    updateRange(b.scrollTop(), b.scrollBottom(), false);
}

// Moves the cells from column `at` to the right limit by one column, in every row of the scroll
// region. With `back` a blank enters at `at` and the cell at the right limit is lost; otherwise
// the cell at `at` is removed and the blank enters at the right. Nothing happens when the cursor
// is outside the region or the margins.
void Terminal::columnScroll(bool back, std::int64_t at) {
    Buffer &b = *buffer;
    if (b.y() < b.scrollTop() || b.y() > b.scrollBottom() || b.x() < b.marginLeft() ||
        b.x() > b.marginRight())
        return;
    const std::int64_t right = modes_.marginMode ? b.marginRight() : cols_ - 1;
    // The column brought in on the left takes the erase cell, like every other blank that
    // carries the current background.
    const CharData blank = back ? eraseCell() : spaceWithBackground();
    for (std::int64_t r = b.scrollTop(); r <= b.scrollBottom(); ++r) {
        BufferLine &line = screenLine(r);
        if (back)
            line.insertCells(at, 1, right, blank);
        else
            line.deleteCells(at, 1, right, blank);
        markWholeLineUsed(line);
    }
    updateRange(b.scrollTop());
    updateRange(b.scrollBottom());
}

// Steps the cursor one column, or scrolls the columns when it already stands on the margin in that
// direction. Both scrolls work from the left margin.
void Terminal::columnIndex(bool back) {
    Buffer &b = *buffer;
    if (back) {
        if (b.x() != b.marginLeft())
            cursorBackward(1);
        else
            columnScroll(true, b.x());
        return;
    }
    if (b.x() != b.marginRight()) {
        if (b.x() < b.cols()) {
            cursorForward(1);
        } else if (b.cols() == b.marginRight() + 1) {
            // After a character in the last column `x` can equal `cols` (80 at 80 columns). It is
            // put back on the margin first, since `columnScroll` ignores a cursor beyond it.
            b.setX(b.marginRight());
            columnScroll(false, b.marginLeft());
        }
        return;
    }
    columnScroll(false, b.marginLeft());
}

void Terminal::cmdSetScrollRegion(std::span<const std::int64_t> pars, ByteSpan collect) {
    if (!collect.empty())
        return;
    Buffer &b = *buffer;
    // Parameters count from 1 and include the bottom row, while the stored rows count from 0: 5;20
    // gives top 4 and bottom 20, stored as 4 and 19.
    const std::int64_t top = std::max<std::int64_t>((pars.empty() ? 0 : pars[0]) - 1, 0);
    std::int64_t bottom = rows_;
    if (pars.size() >= 2 && pars[1] != 0)
        bottom = std::min(pars[1], rows_);
    // The region needs at least two rows. 5;5 gives 4 < 4, so the old region stays, though the
    // cursor still goes home.
    if (top < bottom - 1) {
        b.setScrollTop(top);
        b.setScrollBottom(bottom - 1);
    }
    setCursor(0, 0);
}

void Terminal::cmdSetMargins(std::span<const std::int64_t> pars, ByteSpan collect) {
    if (!collect.empty())
        return;
    Buffer &b = *buffer;
    const std::int64_t left = std::max<std::int64_t>((pars.empty() ? 0 : pars[0]) - 1, 0);
    std::int64_t right = pars.size() >= 2 && pars[1] > 0 ? pars[1] - 1 : cols_ - 1;
    right = std::clamp<std::int64_t>(right, 0, cols_ - 1);
    // Margins in the wrong order are not refused: 60;40 becomes 59 and 39, and the left one is
    // lowered to 39, which leaves a single column.
    b.setMarginLeft(std::min(left, right));
    b.setMarginRight(right);
}

} // namespace pictavo::term
