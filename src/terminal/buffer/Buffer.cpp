/*
 * Sets up a screen buffer, resets it, changes its history size, and handles its tab stops, cell
 * reads and image bookkeeping. A new or cleared buffer has an empty ring, so fillViewportRows has
 * to run before rows can be read from it. The ring reports pushed and recycled lines through
 * callbacks bound to this buffer, which keep the count of lines with images current. Code that
 * replaces the ring must therefore wire it again, and code that changes lines directly must adjust
 * the count or recompute it.
 */
#include "terminal/buffer/Buffer.h"

#include "terminal/buffer/TerminalImage.h"
#include "terminal/support/Diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace pictavo::term {

namespace {

// Without scrollback the ring holds just the screen; 24 rows with a scrollback of 1000 give 1024.
// Comparing against the limit minus rows avoids overflow in the sum when the scrollback is huge.
std::int64_t ringLength(std::int64_t rows, std::optional<std::int64_t> scrollback) {
    if (!scrollback)
        return rows;
    const std::int64_t extra = std::max<std::int64_t>(0, *scrollback);
    return extra > Buffer::maxRingLength - rows ? Buffer::maxRingLength : rows + extra;
}

} // namespace

// The ring is the first member to be initialised, so its length comes from the rows parameter and
// not from rows_, which has no value yet. Sizes below 1 become 1, which keeps scrollBottom_ and
// marginRight_ at 0 or more.
Buffer::Buffer(std::int64_t cols, std::int64_t rows, std::int64_t tabStopWidth,
               std::optional<std::int64_t> scrollback)
    : lines_(ringLength(std::max<std::int64_t>(1, rows), scrollback)),
      hasScrollback_(scrollback.has_value()), cols_(std::max<std::int64_t>(1, cols)),
      rows_(std::max<std::int64_t>(1, rows)), scrollback_(scrollback) {
    // A placeholder that stops the program at the first scroll if the owner has not set its own
    // callback.
    scroll = [](bool) {
        std::fputs("This should be set after creating a buffer\n", stderr);
        std::abort();
    };
    scrollBottom_ = rows_ - 1;
    marginRight_ = cols_ - 1;
    wireRing();
    setupTabStops(-1, tabStopWidth);
}

// The callbacks capture this, so they are tied to this object's address. makeEmpty reads cols_
// when it is called, so lines made later get the width of that moment.
void Buffer::wireRing() {
    lines_.makeEmpty = [this](std::int64_t) {
        return std::make_shared<BufferLine>(cols_, CharData(Attribute::plainDefault, 0, 1), false);
    };
    lines_.onLinePushed = [this](bool images) {
        if (images)
            linesWithImagesCount_ += 1;
    };
    lines_.onLineRecycled = [this](bool images) {
        if (images)
            linesWithImagesCount_ -= 1;
    };
}

std::int64_t Buffer::getCorrectBufferLength(std::int64_t rows) const {
    return ringLength(rows, hasScrollback_ ? scrollback_ : std::nullopt);
}

void Buffer::fillViewportRows(std::optional<Attribute> attribute) {
    if (lines_.count() != 0)
        return;
    // The cell is shared as a template, but each row gets its own BufferLine, so writing to one
    // row leaves the others alone.
    const CharData cell(attribute.value_or(Attribute::plainDefault), 0, 1);
    for (std::int64_t i = 0; i < rows_; ++i)
        lines_.push(std::make_shared<BufferLine>(cols_, cell, false));
}

void Buffer::setupTabStops(std::int64_t index, std::int64_t tabStopWidth) {
    if (tabStopWidth <= 0) {
        diagnostic("Buffer: tab stop width " + std::to_string(tabStopWidth) + " replaced by 8");
        tabStopWidth = 8;
    }
    std::int64_t start = 0;
    if (index == -1) {
        tabStops.assign(static_cast<std::size_t>(cols_), false);
    } else {
        // Keeps existing stops and adds unset columns. Growing from 80 to 100 columns with index
        // 80 and width 8, column 80 is not yet a stop, so the search goes back to 72 and marks 72,
        // 80, 88 and 96.
        tabStops.resize(static_cast<std::size_t>(cols_), false);
        const std::int64_t c = std::max<std::int64_t>(0, std::min(cols_ - 1, index));
        start = tabStops[static_cast<std::size_t>(c)] ? index : previousTabStop(c);
    }
    for (std::int64_t i = std::max<std::int64_t>(0, start); i < cols_; i += tabStopWidth)
        tabStops[static_cast<std::size_t>(i)] = true;
}

// Only -1 stands for the cursor column; other negative values come back unchanged. The search ends
// before column 0, which is the answer whether or not a stop is set there.
std::int64_t Buffer::previousTabStop(std::int64_t col) const {
    if (col == -1)
        col = x_;
    if (col < 0)
        return col;
    for (std::int64_t i =
             std::min<std::int64_t>(col - 1, static_cast<std::int64_t>(tabStops.size()) - 1);
         i > 0; --i) {
        if (tabStops[static_cast<std::size_t>(i)])
            return std::min(i, cols_ - 1);
    }
    return 0;
}

void Buffer::clear() {
    setRepaintOverflow(RepaintOverflow::off());
    yDisp_ = 0;
    linesTop = 0;
    xBase = 0;
    x_ = 0;
    y_ = 0;
    yBase_ = 0;
    // The assignment brings in a new ring without this buffer's callbacks, so wireRing must
    // follow. The image count restarts at 0 because the old lines are gone. Tab stops and the
    // saved cursor state are kept.
    lines_ = CircularBufferLineList(getCorrectBufferLength(rows_));
    wireRing();
    linesWithImagesCount_ = 0;
    scrollTop_ = 0;
    scrollBottom_ = rows_ - 1;
    marginLeft_ = 0;
    marginRight_ = cols_ - 1;
}

void Buffer::softReset() {
    savedAttr = Attribute::plainDefault;
    savedX = 0;
    savedY = 0;
    savedCharset.reset();
    marginLeft_ = 0;
    marginRight_ = cols_ - 1;
    savedOriginMode = false;
    savedMarginMode = false;
    savedWraparound = false;
    savedReverseWraparound = false;
}

void Buffer::changeHistorySize(std::optional<std::int64_t> size) {
    if (size && *size < 0)
        size = 0;
    // Stored before the early return because equal capacities can still differ in mode: going from
    // no scrollback to a scrollback of 0 keeps the length but turns reflow on.
    scrollback_ = size;
    hasScrollback_ = size.has_value();
    const std::int64_t capacity = ringLength(rows_, size);
    if (capacity == lines_.maxLength())
        return;
    // The surplus is dropped while the ring still has its old capacity, so the positions that
    // refer to it move along. With 24 rows and 1024 lines, a new size of 100 gives capacity 124
    // and drops 900 lines.
    if (lines_.count() > capacity)
        dropOldestLines(lines_.count() - capacity);
    lines_.setMaxLength(capacity);
    recalculateLinesWithImagesCount();
}

CharData Buffer::getChar(Position at) {
    return getCharBufferRelative({at.col, at.row + yDisp_});
}

CharData Buffer::getCharBufferRelative(Position at) {
    if (at.row < 0 || at.row >= lines_.count() || at.col < 0)
        return CharData::Null;
    const BufferLine &line = lines_[at.row];
    if (at.col >= line.count())
        return CharData::Null;
    return line[at.col];
}

CharData Buffer::getNullCell(std::optional<Attribute> attribute) {
    return CharData(attribute.value_or(Attribute::plainDefault).justColor(), 0, 1);
}

std::shared_ptr<BufferLine> Buffer::getBlankLine(const Attribute &attribute, bool isWrapped) const {
    return std::make_shared<BufferLine>(cols_, CharData(attribute, 0, 1), isWrapped);
}

void Buffer::attachImage(std::shared_ptr<TerminalImage> image, std::int64_t lineIndex) {
    BufferLine &line = lines_[lineIndex];
    // Read before attaching, because the count is of lines, not images: a second image on the same
    // line must not raise it.
    const bool had = line.hasImages();
    line.attach(std::move(image));
    if (!had)
        linesWithImagesCount_ += 1;
}

void Buffer::clearImagesFromLine(std::int64_t lineIndex) {
    BufferLine &line = lines_[lineIndex];
    if (!line.hasImages())
        return;
    linesWithImagesCount_ -= 1;
    line.setImages(std::nullopt);
}

void Buffer::recalculateLinesWithImagesCount() {
    std::int64_t n = 0;
    // Slots without a line are skipped before the ring is indexed.
    for (std::int64_t i = 0; i < lines_.count(); ++i)
        if (lines_.hasLine(i) && lines_[i].hasImages())
            ++n;
    linesWithImagesCount_ = n;
}

void Buffer::collectPayloadCodes(PayloadLiveSet &live) const {
    lines_.forEachStoredLine([&live](const BufferLine &line) {
        const CharData *cells = line.cells();
        for (std::int64_t i = 0; i < line.count(); ++i)
            if (cells[i].hasPayload())
                live.set(cells[i].payloadAtom().code);
    });
}

} // namespace pictavo::term
