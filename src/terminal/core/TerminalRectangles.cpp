// Rectangular-area operations, the alignment pattern, line sizes and resizing.
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/Terminal.h"

#include <algorithm>
#include <cstdio>

namespace pictavo::term {

// Reads top, left, bottom and right, starting at index from, as 1-based inclusive numbers and
// returns them 0-based, still inclusive. A missing or zero top or left means 1; a missing or zero
// bottom or right means the screen's last row or column.
std::optional<Terminal::Rect> Terminal::getRectangleFromRequest(std::span<const std::int64_t> pars,
                                                                std::size_t from) const {
    auto at = [&](std::size_t k) -> std::int64_t {
        return from + k < pars.size() ? pars[from + k] : 0;
    };
    const Buffer &b = *buffer;
    std::int64_t top = at(0) > 1 ? at(0) : 1;
    std::int64_t left = at(1) > 1 ? at(1) : 1;
    std::int64_t bottom = at(2) > 0 ? at(2) : rows_;
    std::int64_t right = at(3) > 0 ? at(3) : cols_;
    bottom = std::min(bottom, rows_);
    right = std::min(right, cols_);
    // In origin mode the numbers count from the scroll region, and with margins on also from the
    // left margin. With scrollTop 5, rows 1 to 3 become 6 to 8, returned as 5 to 7.
    if (modes_.originMode) {
        top += b.scrollTop();
        bottom += b.scrollTop();
        if (modes_.marginMode) {
            left += b.marginLeft();
            right += b.marginLeft();
        }
    }
    // An inverted rectangle is refused rather than swapped, and the callers then change no cells.
    if (bottom < top || right < left)
        return std::nullopt;
    // The origin shift can push the edges past the screen again. On 24 rows with scrollTop 10,
    // rows 20 to 24 become 30 to 34, and both edges end on the last row, 23.
    return Rect{std::min(top - 1, rows_ - 1), std::min(left - 1, cols_ - 1),
                std::min(bottom - 1, rows_ - 1), std::min(right - 1, cols_ - 1)};
}

// Replaces whole cells, including their attribute and protection. Both edges are inclusive and
// must already be on the screen, as getRectangleFromRequest leaves them.
void Terminal::fillRectangle(const Rect &r, const CharData &fill) {
    for (std::int64_t y = r.top; y <= r.bottom; ++y) {
        BufferLine &line = screenLine(y);
        for (std::int64_t x = r.left; x <= r.right; ++x)
            line.setCell(x, fill);
    }
}

// Builds a one-column cell carrying the pen's current protection, and records that protected cells
// exist if there is any.
CharData Terminal::protectedFill(std::int32_t code, const Attribute &attribute) {
    if (pen_.currentCharProtection != 0)
        pen_.anyProtectedWritten = true;
    return CharData(attribute, code, 1, pen_.currentCharProtection);
}

// The parameters are the source rectangle (0 to 3), its page (4), the destination's top and left
// (5 and 6) and its page (7). Missing or smaller values count as 1, and a page other than 1 makes
// the command do nothing.
void Terminal::cmdCopyRectangularArea(std::span<const std::int64_t> pars) {
    auto page = [&](std::size_t k) { return k < pars.size() && pars[k] > 1 ? pars[k] : 1; };
    if (page(4) != 1 || page(7) != 1)
        return;
    const auto source = getRectangleFromRequest(pars, 0);
    if (!source)
        return;
    Buffer &b = *buffer;
    // The destination follows origin mode in the same way as the source: rows from the scroll
    // region, columns from the left margin when margins are on.
    const std::int64_t top = page(5) - 1 + (modes_.originMode ? b.scrollTop() : 0);
    const std::int64_t left =
        page(6) - 1 + (modes_.originMode && modes_.marginMode ? b.marginLeft() : 0);
    // The source is read whole before any cell is written, so that a destination over it copies
    // the cells as they were; one flat block of at most the screen's cells.
    const std::int64_t width = source->right - source->left + 1;
    const std::int64_t height = source->bottom - source->top + 1;
    std::vector<CharData> copy(std::size_t(width * height));
    for (std::int64_t k = 0; k < height; ++k) {
        const BufferLine &line = screenLine(source->top + k);
        for (std::int64_t c = 0; c < width; ++c)
            copy[std::size_t(k * width + c)] = line[source->left + c];
    }
    // The destination columns that lie on the screen.
    const std::int64_t from = std::max<std::int64_t>(0, -left);
    // A copy 10 columns wide placed at column 75 of an 80-column screen writes its first 5
    // columns. Rows that fall off the screen are skipped in the loop below.
    const std::int64_t to = std::min(width, cols_ - left);
    for (std::int64_t k = 0; k < height; ++k) {
        const std::int64_t y = top + k;
        if (y < 0 || y >= rows_ || from >= to)
            continue;
        BufferLine &line = screenLine(y);
        for (std::int64_t c = from; c < to; ++c)
            line.setCell(left + c, copy[std::size_t(k * width + c)]);
        updateRange(y);
        updateRange(y, true);
    }
}

// The first parameter is the character, so the rectangle starts at index 1.
void Terminal::cmdFillRectangularArea(std::span<const std::int64_t> pars) {
    const auto rect = getRectangleFromRequest(pars, 1);
    if (!rect)
        return;
    const std::int64_t c = pars.empty() ? 32 : pars[0];
    // Surrogates and numbers outside the Unicode range cannot be stored as a character; a space is
    // used instead.
    const bool scalar = c >= 0 && c < 0x110000 && !(c >= 0xD800 && c <= 0xDFFF);
    fillRectangle(*rect, protectedFill(scalar ? std::int32_t(c) : 32, pen_.curAttr));
}

// The blanks take the pen's current attribute and protection, not those of the cells they replace.
void Terminal::cmdEraseRectangularArea(std::span<const std::int64_t> pars) {
    const auto rect = getRectangleFromRequest(pars, 0);
    if (!rect)
        return;
    fillRectangle(*rect, protectedFill(code(U" "), pen_.curAttr));
}

// Blanks the characters but leaves each cell's attribute and protection as they were, unlike
// cmdEraseRectangularArea.
void Terminal::cmdSelectiveEraseRectangularArea(std::span<const std::int64_t> pars) {
    const auto rect = getRectangleFromRequest(pars, 0);
    if (!rect)
        return;
    const std::int32_t space = code(U" ");
    for (std::int64_t y = rect->top; y <= rect->bottom; ++y) {
        BufferLine &line = screenLine(y);
        for (std::int64_t x = rect->left; x <= rect->right; ++x) {
            // A line may hold fewer cells than the screen has columns, so columns past its end
            // read its last cell.
            CharData cell = line[std::min(x, line.count() - 1)];
            // The protection bit spares a cell only while the DEC protection mode is in force.
            if (pen_.charProtectionMode == CharProtectionMode::dec && (cell.protection() & 1))
                continue;
            cell.setValue(space, 1);
            line.setCell(x, cell);
        }
    }
}

// A reply is sent in every case, with the request's id, so that the program asking is not left
// waiting. The sum stays "0000" without the delegate's consent, with fewer than three parameters
// or for an invalid rectangle. The rectangle starts at index 2; the parameter at index 1 is not
// read.
void Terminal::cmdRequestChecksumRectangularArea(std::span<const std::int64_t> pars) {
    const std::int64_t id = pars.empty() ? 0 : pars[0];
    std::string checksum = "0000";
    auto d = delegate();
    if (d && d->isProcessTrusted(*this) && pars.size() >= 3) {
        if (const auto rect = getRectangleFromRequest(pars, 2)) {
            std::uint32_t sum = 0;
            for (std::int64_t y = rect->top; y <= rect->bottom; ++y) {
                BufferLine &line = screenLine(y);
                for (std::int64_t x = rect->left; x <= rect->right; ++x) {
                    const CharData &cell = line[std::min(x, line.count() - 1)];
                    // An empty cell counts as a space, 32. This includes the zero-width cell
                    // behind a wide character when its code is 0.
                    if (cell.code() == 0) {
                        sum += U' ';
                        continue;
                    }
                    // A cluster adds each of its scalars. The cells "A" and "B" give 0x41 + 0x42 =
                    // 0x83, sent as "0083".
                    for (char32_t s : character(cell.code()))
                        sum += std::uint32_t(s);
                }
            }
            char text[16];
            std::snprintf(text, sizeof text, "%04x", sum);
            checksum = text;
        }
    }
    sendResponse(dcsIntroducer() + std::to_string(id) + "!~" + checksum + stringTerminator());
}

// Fills the screen with "E" in the pen's colours, after setting the scroll region and margins back
// to the full screen and putting the cursor at the top left.
void Terminal::cmdScreenAlignmentPattern() {
    Buffer &b = *buffer;
    const CharData fill = protectedFill(code(U"E"), pen_.curAttr.justColor());
    b.setScrollTop(0);
    b.setScrollBottom(rows_ - 1);
    setMarginModeEverywhere(false);
    b.setMarginLeft(0);
    b.setMarginRight(cols_ - 1);
    setCursor(0, 0);
    for (std::int64_t y = 0; y < rows_; ++y) {
        BufferLine &line = screenLine(y);
        line.fill(fill);
        // The rows are now independent, so none may still be marked as a continuation of the one
        // above.
        line.setWrapped(false);
    }
    clearUpdateRange();
    updateRange(0, rows_, false);
    setCursor(0, 0);
}

// Applies to the whole line the cursor is on; other lines keep their mode.
void Terminal::setLineRenderMode(BufferLine::RenderLineMode mode) {
    screenLine(buffer->y()).setRenderMode(mode);
    updateRange(buffer->y());
}

// Resizes both buffers, whichever is showing, so that a later switch finds the right size. Sizes
// below the minimum are raised to it.
void Terminal::resize(std::int64_t newCols, std::int64_t newRows, bool armRepaintOverflow) {
    // Done before the size comparison, so the mode is cleared even when the size stays the same.
    modes_.deccolmMode = false;
    newCols = std::max(newCols, MINIMUM_COLS);
    newRows = std::max(newRows, MINIMUM_ROWS);
    if (newCols == cols_ && newRows == rows_)
        return;
    const std::int64_t oldCols = cols_;
    // Resizing can move the cursor's row, so the saved row is kept at its distance from it. Saved
    // row 5 with the cursor on 10 gives -5; if the cursor ends on 7 the saved row becomes 2, and
    // if it ends on 3 it is clamped to 0.
    const std::int64_t savedDistance = normalBuffer_->savedY - normalBuffer_->y();
    normalBuffer_->resize(newCols, newRows);
    altBuffer_->resize(newCols, newRows);
    normalBuffer_->savedY =
        std::clamp<std::int64_t>(normalBuffer_->y() + savedDistance, 0, newRows - 1);
    cols_ = newCols;
    rows_ = newRows;
    options_.cols = cols_;
    options_.rows = rows_;
    // The old width has to be passed along because cols_ already holds the new one.
    normalBuffer_->setupTabStops(oldCols, tabStopWidth);
    altBuffer_->setupTabStops(oldCols, tabStopWidth);
    updateRange(0, rows_ - 1, false);
    // Armed only while the normal buffer is showing. Without a clock hook the time counts as 0, so
    // the deadline is just the grace period.
    if (armRepaintOverflow && !isCurrentBufferAlternate()) {
        const double now = hooks_.repaintOverflowClock ? hooks_.repaintOverflowClock() : 0.0;
        normalBuffer_->armRepaintOverflow(synchronizedOutputActive,
                                          now + Buffer::repaintGraceSeconds);
    }
}

} // namespace pictavo::term
