/*
 * Stores one row of cells in a block that can be larger than the visible width, and edits it in
 * place. Operations that write cells add to a per-thread work counter and advance the generation,
 * so cached renderings of the row go stale. Most also raise a high-water mark of used columns or,
 * when the whole row becomes uniform, set it to zero. Recycling a line depends on that mark: it
 * rewrites just the columns below it when the fill cell already matches. The block holds at least
 * one cell even at width zero, which gives reads and out-of-range writes a place to land.
 */
#include "terminal/buffer/BufferLine.h"

#include "terminal/buffer/TerminalImage.h"
#include "terminal/support/CellText.h"
#include "terminal/support/DecodeError.h"
#include "terminal/support/Diagnostics.h"
#include "terminal/support/ManagedAtomicU64.h"
#include "terminal/support/SlabAllocator.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

namespace pictavo::term {

namespace {

// Per thread: terminals are fed on several threads, and one shared counter would be a write that
// all of them contend for on every run of cells.
thread_local std::uint64_t cellsStoredHere = 0;

// At least one cell is allocated, so data_[0] exists on an empty line. The memory comes back raw,
// and callers must write the cells before anything reads them.
CharData *allocateCells(std::int64_t cells) {
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(1, cells));
    return static_cast<CharData *>(SlabAllocator::shared().allocate(n * sizeof(CharData)));
}

void fillCells(CharData *p, std::int64_t n, const CharData &cell) {
    // The maximum keeps a negative length from turning into a huge unsigned number.
    cellsStoredHere += std::uint64_t(std::max<std::int64_t>(0, n));
    for (std::int64_t i = 0; i < n; ++i)
        p[i] = cell;
}

} // namespace

BufferLine::BufferLine(std::int64_t cols, std::optional<CharData> fillData, bool isWrapped)
    : isWrapped_(isWrapped), fillCharacter_(fillData.value_or(CharData::Null)),
      renderID_(RenderIDAllocator::next()) {
    cols = std::max<std::int64_t>(0, cols);
    takeStorage(cols);
    fillCells(data_, std::max<std::int64_t>(1, cols), fillCharacter_);
    // For an empty line this is 0 although the block has one cell, so growing it later goes
    // through a new allocation in resize.
    capacity_ = cols;
    dataSize_ = cols;
}

std::uint64_t BufferLine::cellsStoredOnThisThread() {
    return cellsStoredHere;
}

BufferLine::BufferLine(const BufferLine &other)
    : isWrapped_(other.isWrapped_), renderMode_(other.renderMode_),
      fillCharacter_(other.fillCharacter_), usedCols_(other.usedCols_), images_(other.images_),
      renderID_(RenderIDAllocator::next()) {
    // Sized to the visible width of the other line, not its capacity, so spare cells are not
    // carried over.
    takeStorage(other.dataSize_);
    if (other.dataSize_ > 0)
        std::memcpy(static_cast<void *>(data_), other.data_, other.dataSize_ * sizeof(CharData));
    else
        data_[0] = other.data_[0];
    capacity_ = other.dataSize_;
    dataSize_ = other.dataSize_;
}

BufferLine::~BufferLine() {
    releaseStorage();
}

void BufferLine::takeStorage(std::int64_t cells) {
    data_ = allocateCells(cells);
}

// Leaves data_ null, so a caller that keeps the line must give it a new block at once.
void BufferLine::releaseStorage() {
    SlabAllocator::shared().deallocate(data_);
    data_ = nullptr;
}

void BufferLine::copyFrom(const BufferLine &other) {
    // Nothing has to move, but the generation advances by the same 2 as in a real copy.
    if (&other == this) {
        generation_ += 2;
        return;
    }
    const std::int64_t n = other.dataSize_;
    // The block is replaced only when it is too small: a line with capacity 120 that receives 80
    // cells keeps its memory and its capacity.
    if (capacity_ < n) {
        releaseStorage();
        takeStorage(n);
        capacity_ = n;
    }
    cellsStoredHere += std::uint64_t(std::max<std::int64_t>(0, n));
    if (n > 0)
        std::memcpy(static_cast<void *>(data_), other.data_, n * sizeof(CharData));
    dataSize_ = n;
    fillCharacter_ = other.fillCharacter_;
    usedCols_ = other.usedCols_;
    isWrapped_ = other.isWrapped_;
    generation_ += 2;
}

bool BufferLine::hasAnyContent() const {
    for (std::int64_t i = 0; i < dataSize_; ++i)
        if (!isBlank(data_[i]))
            return true;
    return false;
}

// Scans back to the last cell whose w0 is not 0 and adds its width, so a wide character at column
// 4 gives 6. Attributes do not count here: a coloured cell with w0 0 is trimmed, while
// hasAnyContent treats it as content.
std::int64_t BufferLine::getTrimmedLength() const {
    for (std::int64_t i = dataSize_ - 1; i >= 0; --i)
        if (data_[i].w0 != 0)
            return i + data_[i].width();
    return 0;
}

std::string BufferLine::translateToString(bool trimRight, std::int64_t startCol,
                                          std::int64_t endCol, bool skipNullCellsFollowingWide,
                                          const CharacterProvider &characterProvider) const {
    if (endCol == -1)
        endCol = dataSize_;
    // The end never drops below the start: with a trimmed length of 5 and a start of 8 it becomes
    // 8, and the result is empty.
    if (trimRight)
        endCol = std::max(startCol, std::min(getTrimmedLength(), endCol));
    startCol = std::max<std::int64_t>(0, startCol);
    endCol = std::min(endCol, dataSize_);
    std::string out;
    for (std::int64_t i = startCol; i < std::max(startCol, endCol); ++i) {
        const CharData &c = data_[i];
        // Drops the empty second half of a wide character. The cell before is read even when it
        // lies left of startCol, so a range that begins on a second half skips it too.
        if (skipNullCellsFollowingWide && i >= 1 && c.w0 == 0 && data_[i - 1].width() == 2)
            continue;
        if (characterProvider)
            out += characterProvider(c);
        else
            appendUtf8(out, c.getCharacter());
    }
    return out;
}

std::string BufferLine::debugDescription() const {
    std::string out;
    for (std::int64_t i = 0; i < dataSize_; ++i)
        appendUtf8(out, CharData::isScalar(data_[i].code()) ? char32_t(data_[i].code()) : U' ');
    return out;
}

void BufferLine::setCell(std::int64_t col, const CharData &cell) {
    if (col >= dataSize_ || col < 0) {
        diagnostic(outOfRangeMessage);
        if (dataSize_ == 0) {
            // An empty line still owns one slot, which takes the cell.
            data_[0] = cell;
        } else {
            data_[dataSize_ - 1] = cell;
        }
        // The last cell was written, so the whole width counts as used and resetForReuse will
        // reach it.
        usedCols_ = dataSize_;
    } else {
        data_[col] = cell;
        // The mark is exclusive, one past the last written column.
        raiseUsed(col + 1);
    }
    cellsStoredHere += 1;
    generation_ += 1;
}

void BufferLine::setWrapped(bool wrapped) {
    isWrapped_ = wrapped;
    generation_ += 1;
}

void BufferLine::setRenderMode(RenderLineMode mode) {
    renderMode_ = mode;
    generation_ += 1;
}

void BufferLine::setImages(std::optional<Images> images) {
    images_ = std::move(images);
    generation_ += 1;
}

void BufferLine::attach(std::shared_ptr<TerminalImage> image) {
    if (!images_)
        images_.emplace();
    images_->push_back(std::move(image));
    generation_ += 1;
}

void BufferLine::fill(const CharData &cell) {
    // Covers the whole capacity, including cells beyond the visible width, so the block is uniform
    // and the used mark can go to 0.
    fillCells(data_, std::max<std::int64_t>(1, capacity_), cell);
    fillCharacter_ = cell;
    usedCols_ = 0;
    generation_ += 1;
}

void BufferLine::fill(const CharData &cell, std::int64_t atCol, std::int64_t len) {
    // The range is clipped on both sides: column -2 with length 5 fills cells 0 to 2, and column
    // 78 with length 5 on an 80-column line fills 78 and 79.
    const std::int64_t from = std::max<std::int64_t>(0, atCol);
    const std::int64_t to = std::min(dataSize_, atCol + len);
    cellsStoredHere += std::uint64_t(std::max<std::int64_t>(0, to - from));
    for (std::int64_t i = from; i < to; ++i)
        data_[i] = cell;
    raiseUsed(std::min(dataSize_, atCol + len));
    generation_ += 1;
}

void BufferLine::replaceCells(std::int64_t start, std::int64_t end, const CharData &fillData) {
    const std::int64_t from = std::max<std::int64_t>(0, start);
    const std::int64_t to = std::min(end, dataSize_);
    cellsStoredHere += std::uint64_t(std::max<std::int64_t>(0, to - from));
    for (std::int64_t i = from; i < to; ++i)
        data_[i] = fillData;
    // Replacing the whole row makes it uniform, so the cell becomes the new fill character and
    // nothing counts as used. A partial replacement keeps the old fill character and must raise
    // the mark instead.
    if (start <= 0 && end >= dataSize_) {
        fillCharacter_ = fillData;
        usedCols_ = 0;
    } else {
        raiseUsed(to > from ? to : from);
    }
    generation_ += 1;
}

void BufferLine::copyFrom(const BufferLine &source, std::int64_t srcCol, std::int64_t dstCol,
                          std::int64_t len) {
    cellsStoredHere += std::uint64_t(std::max<std::int64_t>(0, len));
    // memmove, because the source may be this line with overlapping ranges. Nothing is clipped
    // here except the used mark below.
    if (len > 0)
        std::memmove(static_cast<void *>(data_ + dstCol), source.data_ + srcCol,
                     len * sizeof(CharData));
    raiseUsed(std::min(dataSize_, dstCol + len));
    generation_ += 1;
}

void BufferLine::insertCells(std::int64_t pos, std::int64_t n, std::int64_t rightMargin,
                             const CharData &fillData) {
    if (rightMargin >= dataSize_)
        rightMargin = dataSize_ - 1;
    // On an empty line the margin has just become -1. Returning here also keeps the modulo below
    // from dividing by zero.
    if (rightMargin < 0 || n <= 0) {
        generation_ += 1;
        return;
    }
    // With margin 9, position 12 becomes 2. The remainder of a negative position is negative or
    // zero, hence the test that follows.
    pos = pos % (rightMargin + 1);
    if (pos < 0)
        pos = 0;
    const std::int64_t room = rightMargin + 1 - pos;
    cellsStoredHere += std::uint64_t(room); // shifted or filled, every cell up to the margin
    // With position 2, n 3 and margin 9 there is room for 8 cells: cells 2 to 6 move to 5 to 9,
    // cells 2 to 4 are filled, and the old 7 to 9 are lost.
    if (n < room) {
        std::memmove(static_cast<void *>(data_ + pos + n), data_ + pos,
                     (room - n) * sizeof(CharData));
        for (std::int64_t i = pos; i < pos + n; ++i)
            data_[i] = fillData;
    } else {
        for (std::int64_t i = pos; i <= rightMargin; ++i)
            data_[i] = fillData;
    }
    // The shift can carry written cells to the right of the old mark, so the whole width is marked
    // as used.
    usedCols_ = dataSize_;
    generation_ += 1;
}

void BufferLine::deleteCells(std::int64_t pos, std::int64_t n, std::int64_t rightMargin,
                             const CharData &fillData) {
    if (rightMargin >= dataSize_)
        rightMargin = dataSize_ - 1;
    // Unlike insertCells, a position outside is not wrapped around. The cells stay as they are,
    // but the generation still advances.
    if (pos < 0 || pos > rightMargin || n <= 0) {
        generation_ += 1;
        return;
    }
    const std::int64_t room = rightMargin + 1 - pos;
    cellsStoredHere += std::uint64_t(room); // shifted or filled, every cell up to the margin
    // With position 2, n 3 and margin 9, cells 5 to 9 move to 2 to 6 and cells 7 to 9 are filled.
    // If n reaches the margin, nothing is left to move and the whole stretch is filled.
    if (n < room) {
        std::memmove(static_cast<void *>(data_ + pos), data_ + pos + n,
                     (room - n) * sizeof(CharData));
        for (std::int64_t i = rightMargin + 1 - n; i <= rightMargin; ++i)
            data_[i] = fillData;
    } else {
        for (std::int64_t i = pos; i <= rightMargin; ++i)
            data_[i] = fillData;
    }
    usedCols_ = dataSize_;
    generation_ += 1;
}

std::int64_t BufferLine::fillAsciiRun(std::int64_t at, const Attribute &attribute,
                                      std::string_view bytes) {
    if (at < 0)
        return 0;
    // Negative or zero when the start lies at or past the end. At column 78 of 80, five bytes give
    // 2, and the caller learns from the result that three are left.
    const std::int64_t n =
        std::min<std::int64_t>(dataSize_ - at, static_cast<std::int64_t>(bytes.size()));
    if (n <= 0)
        return 0;
    cellsStoredHere += std::uint64_t(n);
    CharData cell(attribute, 0, 1);
    CharData *p = data_ + at;
    for (std::int64_t i = 0; i < n; ++i) {
        // Only w0 changes from cell to cell, so attribute and width are set up once. The cast
        // keeps a byte above 127 from being sign-extended.
        cell.w0 = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        p[i] = cell;
    }
    raiseUsed(at + n);
    generation_ += 1;
    return n;
}

void BufferLine::resize(std::int64_t cols, const CharData &fillData) {
    if (cols == dataSize_)
        return;
    // Narrowing only lowers the count and leaves the old cells in the block. Going from 120 to 80
    // and back to 120 refills columns 80 to 119, so the hidden text does not reappear.
    if (cols >= 1 && cols <= capacity_) {
        // The storage already holds the width: reflowing a long scrollback narrower and back
        // then moves no line to new memory.
        if (cols > dataSize_)
            fillCells(data_ + dataSize_, cols - dataSize_, fillData);
        dataSize_ = cols;
        generation_ += 1;
        return;
    }
    if (cols > dataSize_) {
        // The old block is released only after its cells have been copied.
        CharData *fresh = allocateCells(cols);
        if (dataSize_ > 0)
            std::memcpy(static_cast<void *>(fresh), data_, dataSize_ * sizeof(CharData));
        fillCells(fresh + dataSize_, cols - dataSize_, fillData);
        releaseStorage();
        data_ = fresh;
    } else if (cols >= 1) {
        CharData *fresh = allocateCells(cols);
        std::memcpy(static_cast<void *>(fresh), data_, cols * sizeof(CharData));
        releaseStorage();
        data_ = fresh;
    } else {
        // Zero or a negative width ends here and is stored as 0, with one cell kept as the fill
        // character.
        releaseStorage();
        takeStorage(1);
        data_[0] = fillCharacter_;
        cols = 0;
    }
    capacity_ = cols;
    dataSize_ = cols;
    generation_ += 1;
}

void BufferLine::resetForReuse(const Attribute &attribute, bool isWrapped) {
    const CharData blank(attribute, 0, 1);
    // When the fill cell is already this blank, cells from the used mark on are taken to equal it,
    // and only those below are rewritten: 12 cells for a 200-column line with 12 used. Every
    // writer must therefore keep the mark high enough.
    if (fillCharacter_ == blank) {
        // Narrowing does not lower the mark, so it can exceed the present width.
        const std::int64_t used = std::min(dataSize_, usedCols_);
        cellsStoredHere += std::uint64_t(std::max<std::int64_t>(0, used));
        for (std::int64_t i = 0; i < used; ++i)
            data_[i] = blank;
    } else {
        fillCells(data_, std::max<std::int64_t>(1, capacity_), blank);
        fillCharacter_ = blank;
    }
    generation_ += 2;
    if (isWrapped_ != isWrapped)
        generation_ += 1;
    if (renderMode_ != RenderLineMode::single)
        generation_ += 1;
    usedCols_ = 0;
    images_.reset();
    isWrapped_ = isWrapped;
    renderMode_ = RenderLineMode::single;
}

nlohmann::json BufferLine::encodeRenderMode(RenderLineMode mode) {
    static constexpr const char *names[] = {"single", "doubleWidth", "doubledTop", "doubledDown"};
    // Gives an object with one key and an empty object as its value, such as {"single":{}}. The
    // enum value indexes the names, so their order must follow the enum, here and in
    // decodeRenderMode.
    return {{names[static_cast<int>(mode)], nlohmann::json::object()}};
}

BufferLine::RenderLineMode BufferLine::decodeRenderMode(const nlohmann::json &json) {
    static constexpr const char *names[] = {"single", "doubleWidth", "doubledTop", "doubledDown"};
    if (!json.is_object())
        throw DecodeError("Expected a dictionary for a line render mode.");
    int found = -1, known = 0;
    // Runs through all names instead of stopping at the first match, so that two known keys are
    // refused. Unknown keys next to one known key are ignored, and the value under the key is not
    // read.
    for (int i = 0; i < 4; ++i)
        if (json.contains(names[i])) {
            found = i;
            ++known;
        }
    if (known != 1)
        throw DecodeError("Invalid number of keys found, expected one.");
    return static_cast<RenderLineMode>(found);
}

} // namespace pictavo::term
