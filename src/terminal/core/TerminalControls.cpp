// Format effectors (LF, VT, FF, CR, BS, HT), character-set designation and invocation, and the
// one-line scroll of the scroll region that line feeds and wrapping need.
#include "terminal/buffer/Buffer.h"
#include "terminal/buffer/BufferLine.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"

namespace pictavo::term {

// Control characters move the active buffer's cursor; one that needs a row below the scroll region
// calls scroll(), which frees the top row and puts a blank one at the bottom. fastLineFeed is a
// shortcut for a full-screen region over a full history; where it returns false, cmdLineFeedBasic
// handles the general case. The column may equal cols_, meaning the last column is filled and a
// wrap is pending, so handlers test for it before moving. pen_.charset mirrors the slot chosen by
// gLevel, so both character-set setters refresh it. While notifications are batched, scrolling
// just sets scrollNotificationPending.
bool Terminal::fastLineFeed() {
    Buffer &b = *buffer;
    CircularBufferLineList &lines = b.lines();
    if (!scrollNotificationBatching_ || modes_.marginMode || modes_.lineFeedMode ||
        modes_.userScrolling)
        return false;
    if (b.y() != b.scrollBottom() || b.scrollTop() != 0 || b.y() != rows_ - 1)
        return false;
    // With the list full, recycling the oldest line leaves count and yBase unchanged, so linesTop
    // and yDisp are all that needs adjusting here. A list with room has to grow, and images need
    // the placement update in scroll().
    if (!b.hasScrollback() || lines.count() != lines.maxLength() || b.hasAnyImages())
        return false;
    if (!lines.recycleDiscarding(pen_.curAttr.eraseAttribute()))
        return false;
    b.linesTop += 1;
    b.setYDisp(b.yBase());
    if (b.x() >= cols_)
        b.setX(b.x() - 1);
    updateRange(b.scrollTop(), b.scrollBottom(), false);
    scrollNotificationPending = true;
    return true;
}

// At the bottom of the region the text scrolls and the row stays; elsewhere the row advances but
// stops at the last screen row. With margins on, a cursor on the bottom row but outside the margin
// columns neither moves nor scrolls.
void Terminal::cmdLineFeedBasic() {
    Buffer &b = *buffer;
    const std::int64_t y = b.y();
    if (modes_.marginMode) {
        if (y == b.scrollBottom()) {
            if (b.x() >= b.marginLeft() && b.x() <= b.marginRight())
                scroll(false);
        } else if (y < rows_ - 1) {
            b.setY(y + 1);
        }
    } else if (y == b.scrollBottom()) {
        scroll(false);
    } else if (y < rows_ - 1) {
        b.setY(y + 1);
    }
    if (b.x() >= cols_)
        b.setX(b.x() - 1);
    if (!scrollNotificationBatching_)
        if (auto d = delegate())
            d->linefeed(*this);
    if (modes_.lineFeedMode)
        b.setX(modes_.originMode && modes_.marginMode ? b.marginLeft() : 0);
}

// With a left margin of 10, column 15 returns to 10, but column 4 is already left of the margin
// and returns to 0.
void Terminal::carriageReturn() {
    Buffer &b = *buffer;
    b.setX(modes_.marginMode && b.x() >= b.marginLeft() ? b.marginLeft() : 0);
}

void Terminal::cmdBackspace() {
    Buffer &b = *buffer;
    // Keep the cursor on the screen; the column only when reverse wrap-around is off (so that
    // the pending-wrap column survives for the step below).
    if (!modes_.reverseWraparound && b.x() >= cols_)
        b.setX(cols_ - 1);
    if (b.y() >= rows_)
        b.setY(rows_ - 1);
    const std::int64_t left = modes_.marginMode ? b.marginLeft() : 0;
    const std::int64_t right = modes_.marginMode ? b.marginRight() : b.cols() - 1;
    const bool reverse = modes_.reverseWraparound && modes_.wraparound;
    // The first backspace in the pending-wrap state just cancels the wrap: in 80 columns, 80
    // becomes 79 and the cursor stays on the last character.
    if (reverse && b.x() >= cols_) {
        b.setX(cols_ - 1);
        return;
    }
    if (b.x() > left) {
        b.setX(b.x() - 1);
        return;
    }
    if (reverse) {
        const std::int64_t y = b.y();
        // Reverse wrap treats the region as a ring: from its top row the cursor goes to its bottom
        // row. Outside the region it climbs one row and stops at row 0.
        if (y == b.scrollTop()) {
            b.setX(right);
            b.setY(b.scrollBottom());
        } else if (y < b.scrollTop() || y > b.scrollBottom()) {
            if (y > 0) {
                b.setX(right);
                b.setY(y - 1);
            }
        } else {
            // The wrap flag sits on the lower row and says that it continues the one above. It is
            // cleared on the row being left, before y changes.
            BufferLine &line = b.lines()[b.yBase() + y];
            if (!modes_.marginMode && line.isWrapped())
                line.setWrapped(false);
            b.setY(y - 1);
            b.setX(right);
        }
        return;
    }
    if (b.x() >= 1 && b.x() < left)
        b.setX(b.x() - 1);
}

void Terminal::cmdTab() {
    Buffer &b = *buffer;
    const std::int64_t right = modes_.marginMode ? b.marginRight() : cols_ - 1;
    // A tab with a wrap pending is ignored unless moreFix is set; then the wrap is carried out
    // first and the tab is measured on the new row, which is marked as a continuation.
    if (modes_.wraparound && b.x() > right) {
        if (!modes_.moreFix)
            return;
        b.setX(modes_.marginMode ? b.marginLeft() : 0);
        if (b.y() == b.scrollBottom()) {
            scroll(true);
        } else if (b.y() < rows_ - 1) {
            b.setY(b.y() + 1);
            b.lines()[b.yBase() + b.y()].setWrapped(true);
        }
    }
    const std::int64_t rightEdge = modes_.marginMode ? b.marginRight() : b.cols() - 1;
    // Starting one past the cursor makes a tab on a stop go to the next one. With stops at every
    // eighth of 80 columns, 3 goes to 8, and 75 finds no stop and ends at 79.
    std::int64_t i = b.x() + 1;
    while (i < rightEdge && !(i < std::int64_t(b.tabStops.size()) && b.tabStops[std::size_t(i)]))
        ++i;
    b.setX(std::min(i, rightEdge));
}

void Terminal::selectCharset(std::uint8_t intermediate, std::uint8_t final) {
    std::uint8_t g;
    switch (intermediate) {
    case '(':
        g = 0;
        break;
    case ')':
    case '-':
        g = 1;
        break;
    case '*':
    case '.':
        g = 2;
        break;
    case '+':
    case '/':
        g = 3;
        break;
    default:
        return;
    }
    setgCharset(g, CharSets::find(final));
}

void Terminal::setgCharset(std::uint8_t g, const CharSets::Table *map) {
    // An empty map (US ASCII) replaces nothing: it is kept as "no map" so that printing keeps
    // its ASCII fast path.
    if (map && map->empty())
        map = nullptr;
    if (g < pen_.gCharsets.size())
        pen_.gCharsets[g] = map;
    // Redesignating the slot in use must take effect at once, without waiting for another
    // setgLevel.
    if (g == pen_.gLevel)
        pen_.charset = map;
}

void Terminal::setgLevel(std::uint8_t g) {
    pen_.gLevel = g;
    pen_.charset = g < pen_.gCharsets.size() ? pen_.gCharsets[g] : nullptr;
}

// Takes one of three routes: margins narrower than the screen copy cells between rows, a region
// starting below row 0 rotates its lines without adding history, and a region starting at row 0
// lets its top line pass into the scrollback.
void Terminal::scroll(bool isWrapped) {
    Buffer &b = *buffer;
    CircularBufferLineList &lines = b.lines();
    const Attribute eraseAttr = pen_.curAttr.eraseAttribute();
    const CharData eraseCell = Buffer::getNullCell(eraseAttr);
    // D and E are list indexes, not screen rows: with yBase 100 and a region of rows 0 to 23 they
    // are 100 and 123.
    const std::int64_t D = b.yBase() + b.scrollTop();
    const std::int64_t E = b.yBase() + b.scrollBottom();

    // The template is kept between calls and rebuilt when the width or erase attribute changes. A
    // copy is handed out, because a line placed in the list will be written to.
    auto preparedCopy = [&]() {
        if (!blankLine || blankLine->count() != cols_ || (*blankLine)[0].attribute() != eraseAttr)
            blankLine = std::make_shared<BufferLine>(b.cols(), eraseCell);
        blankLine->setWrapped(isWrapped);
        return std::make_shared<BufferLine>(*blankLine);
    };

    const bool partial = modes_.marginMode && !(b.marginLeft() < 1 && b.marginRight() >= cols_ - 1);
    if (partial) {
        const std::int64_t len = b.marginRight() - b.marginLeft() + 1;
        // Going downwards, each row is read before it is overwritten; the opposite order would
        // spread the bottom row over the region.
        for (std::int64_t p = D; p < E; ++p) {
            BufferLine &line = lines[p];
            line.copyFrom(lines[p + 1], b.marginLeft(), b.marginLeft(), len);
            line.setWrapped(false);
            b.clearImagesFromLine(p);
            line.setRenderMode(BufferLine::RenderLineMode::single);
        }
        BufferLine &last = lines[E];
        last.fill(eraseCell, b.marginLeft(), len);
        last.setWrapped(false);
        b.clearImagesFromLine(E);
        last.setRenderMode(BufferLine::RenderLineMode::single);
    } else if (b.scrollTop() != 0) {
        if (E >= lines.count()) {
            log("scroll: bottomRow " + std::to_string(E) + " >= lines.count " +
                std::to_string(lines.count()) + ", state: yBase=" + std::to_string(b.yBase()) +
                " scrollTop=" + std::to_string(b.scrollTop()) +
                " scrollBottom=" + std::to_string(b.scrollBottom()) +
                " isAlternate=" + (isCurrentBufferAlternate() ? "true" : "false"));
            return;
        }
        // Holding the pointer keeps the top line alive while the shift overwrites its slot, so it
        // can be reused as the new bottom line if its width still fits.
        std::shared_ptr<BufferLine> oldTop = lines.line(D);
        if (oldTop->hasImages())
            b.clearImagesFromLine(D);
        if (E > D && !lines.shiftElements(D + 1, E - D, -1))
            log("Assertion on scroll, state was: bottomRow=" + std::to_string(E) +
                " topRow=" + std::to_string(D) + " yDisp=" + std::to_string(b.yDisp()) +
                " linesTop=" + std::to_string(b.linesTop) +
                " isAlternate=" + (isCurrentBufferAlternate() ? "true" : "false"));
        if (oldTop->count() == cols_) {
            oldTop->resetForReuse(eraseAttr, isWrapped);
            lines.set(E, oldTop);
        } else {
            lines.set(E, preparedCopy());
        }
    } else {
        bool grown = false;
        if (lines.count() == E + 1) {
            if (lines.count() < lines.maxLength()) {
                lines.push(preparedCopy());
                grown = true;
            } else {
                lines.recycle(eraseAttr);
                BufferLine &last = lines[lines.count() - 1];
                if (last.isWrapped() != isWrapped)
                    last.setWrapped(isWrapped);
            }
        } else {
            const bool wasFull = lines.count() == lines.maxLength();
            const std::int64_t yBase = b.yBase();
            // The region ends above the last line, so the blank goes in beneath it and pushes the
            // rows below down. With yBase 100 and scrollBottom 20, the line at index 121 moves to
            // 122; yBase then becomes 101, so it still shows on row 21.
            lines.splice(E + 1, 0, {preparedCopy()},
                         [&](std::int64_t index) { updateRange(b, index - yBase, false); });
            grown = !wasFull;
        }
        if (grown) {
            b.setYBase(b.yBase() + 1);
            if (!modes_.userScrolling)
                b.setYDisp(b.yDisp() + 1);
        } else {
            if (b.hasScrollback())
                b.linesTop += 1;
            // The oldest line was dropped and the rest moved down one index, so the view moves
            // with them to keep showing the same text, stopping at 0.
            if (modes_.userScrolling)
                b.setYDisp(std::max<std::int64_t>(0, b.yDisp() - 1));
        }
    }

    if (!modes_.userScrolling && b.yDisp() >= 0)
        b.setYDisp(b.yBase());
    updateRange(b.scrollTop(), true);
    updateRange(b.scrollBottom(), true);
    if (!(b.scrollTop() == 0 && b.scrollBottom() == rows_ - 1 && b.hasScrollback()))
        updateRange(b.scrollTop(), b.scrollBottom(), false);
    if (b.linesWithImagesCount() > 0)
        kittyGraphics_->updateRelativePlacementsForCurrentBuffer();
    if (scrollNotificationBatching_)
        scrollNotificationPending = true;
    else if (auto d = delegate())
        d->scrolled(*this, b.yDisp());
}

// Unlike cmdLineFeedBasic, this pulls a pending-wrap column back before the margin test, so column
// 80 counts as 79 and can scroll when the right margin is 79.
void Terminal::cmdIndex() {
    Buffer &b = *buffer;
    if (b.x() >= cols_)
        b.setX(cols_ - 1);
    if (b.y() >= rows_)
        b.setY(rows_ - 1);
    if (b.y() != b.scrollBottom()) {
        if (b.y() + 1 < rows_)
            b.setY(b.y() + 1);
    } else if (!modes_.marginMode || (b.marginLeft() <= b.x() && b.x() <= b.marginRight())) {
        scroll(false);
    }
}

} // namespace pictavo::term
