// Resizing a Buffer: its lines, scrollback, cursor and scroll region follow the new size, and a
// buffer with scrollback reflows its soft-wrapped lines to the new width.
#include "terminal/buffer/Buffer.h"

#include <algorithm>

namespace pictavo::term {

namespace {

// New cells and lines are plain default blanks (default foreground and background), never the
// inverted default that CharData::Null carries.
const CharData plainBlank(Attribute::plainDefault, 0, 1);

std::int8_t widthAt(const BufferLine &line, std::int64_t col) {
    if (col < 0 || col >= line.count())
        return 0;
    return line.getWidth(col);
}

} // namespace

std::shared_ptr<BufferLine> Buffer::makeBlankLine(std::int64_t cols, bool isWrapped) const {
    return std::make_shared<BufferLine>(cols, plainBlank, isWrapped);
}

void Buffer::dropOldestLines(std::int64_t count) {
    count = std::min(count, lines_.count());
    if (count <= 0)
        return;
    lines_.trimStart(count);
    yBase_ = std::max<std::int64_t>(0, yBase_ - count);
    if (yDisp_ >= 0)
        yDisp_ = std::max<std::int64_t>(0, yDisp_ - count);
    savedY = std::max<std::int64_t>(0, savedY - count);
    // Dropped lines count like lines scrolled off, so that positions kept relative to
    // `totalLinesTrimmed` (selection, scroll-invariant rows) stay on the same text.
    linesTop += count;
}

void Buffer::resize(std::int64_t newCols, std::int64_t newRows) {
    newCols = std::max<std::int64_t>(1, newCols);
    newRows = std::max<std::int64_t>(1, newRows);
    marginRight_ = std::min(marginRight_, newCols - 1);
    marginLeft_ = std::min(marginLeft_, marginRight_);

    const std::int64_t newMaxLength = getCorrectBufferLength(newRows);
    if (lines_.maxLength() < newMaxLength)
        lines_.setMaxLength(newMaxLength);

    if (lines_.count() > 0) {
        if (cols_ < newCols) {
            // With reflow, most continuation lines are about to be joined into the line above
            // and removed: they are widened only when they receive cells or stay.
            const bool joining = isReflowEnabled();
            for (std::int64_t i = 0; i < lines_.count(); ++i) {
                BufferLine &line = lines_[i];
                // A line kept longer by an earlier narrowing without reflow keeps its cells.
                if (line.count() < newCols && !(joining && line.isWrapped()))
                    line.resize(newCols, plainBlank);
            }
        }
        std::int64_t added = 0;
        if (rows_ < newRows) {
            for (std::int64_t i = rows_; i < newRows; ++i) {
                if (lines_.count() >= newRows + yBase_)
                    break;
                if (yBase_ > 0 && lines_.count() <= yBase_ + i + added + 1) {
                    // A scrollback line comes into view at the top.
                    yBase_ -= 1;
                    added += 1;
                    if (yDisp_ > 0)
                        yDisp_ -= 1;
                } else {
                    lines_.push(makeBlankLine(newCols, false));
                }
            }
        } else if (rows_ > newRows) {
            for (std::int64_t i = rows_; i > newRows; --i) {
                if (lines_.count() <= newRows + yBase_)
                    break;
                if (lines_.count() <= yBase_ + y_ + 1) {
                    // The cursor is on the last line: the top screen line goes to the scrollback.
                    yBase_ += 1;
                    if (yDisp_ >= 0)
                        yDisp_ += 1;
                } else {
                    // Blank lines below the cursor disappear first.
                    const std::int64_t last = lines_.count() - 1;
                    lines_.set(last, nullptr);
                    lines_.setCount(last);
                }
            }
        }
        if (newMaxLength < lines_.maxLength()) {
            dropOldestLines(lines_.count() - newMaxLength);
            lines_.setMaxLength(newMaxLength);
        }
        setX(std::min(x_, newCols - 1));
        setY(std::min(y_, newRows - 1));
        y_ += added;
        savedX = std::min(savedX, newCols - 1);
        scrollTop_ = 0;
    }
    setScrollBottom(newRows - 1);
    tabStops.resize(static_cast<std::size_t>(newCols), false);

    if (isReflowEnabled() && cols_ != newCols) {
        if (cols_ < newCols)
            reflowWider(cols_, newCols, newRows);
        else
            reflowNarrower(cols_, newCols, newRows);
        recalculateLinesWithImagesCount();
        // Every line ends up exactly as wide as the screen.
        for (std::int64_t i = 0; i < lines_.count(); ++i)
            lines_[i].resize(newCols, plainBlank);
    }
    keepScreenInsideRing(newCols, newRows);
    cols_ = newCols;
    rows_ = newRows;
}

void Buffer::keepScreenInsideRing(std::int64_t newCols, std::int64_t newRows) {
    if (lines_.count() == 0)
        return;
    // A reflow that had to drop lines off a full ring (no scrollback) can leave the screen
    // reaching past the last line: blank lines fill it while the ring has room, and otherwise
    // the screen moves up over the lines it has, the cursor staying on its line.
    while (lines_.count() < yBase_ + newRows && lines_.count() < lines_.maxLength())
        lines_.push(makeBlankLine(newCols, false));
    const std::int64_t excess = std::min(yBase_, yBase_ + newRows - lines_.count());
    if (excess <= 0)
        return;
    yBase_ -= excess;
    y_ = std::min(y_ + excess, newRows - 1);
    if (yDisp_ > yBase_)
        yDisp_ = yBase_;
    savedY = std::min(savedY, yBase_ + newRows - 1);
}

std::int64_t Buffer::getWrappedLineTrimmedLength(const LineGroup &lines, std::size_t index,
                                                 std::int64_t cols) {
    const BufferLine &line = *lines[index];
    if (index + 1 >= lines.size())
        return line.getTrimmedLength();
    // The blank a wide character left at the end of the line when it wrapped early is not text.
    const bool endsInNull =
        cols - 1 < line.count() && !line.hasContent(cols - 1) && line.getWidth(cols - 1) == 1;
    const bool nextStartsWide = widthAt(*lines[index + 1], 0) == 2;
    return endsInNull && nextStartsWide ? cols - 1 : cols;
}

std::vector<std::int64_t> Buffer::getNewLineLengths(const LineGroup &wrappedLines,
                                                    std::int64_t oldCols, std::int64_t newCols) {
    std::int64_t cellsNeeded = 0;
    for (std::size_t i = 0; i < wrappedLines.size(); ++i)
        cellsNeeded += getWrappedLineTrimmedLength(wrappedLines, i, oldCols);
    std::vector<std::int64_t> lengths;
    std::int64_t srcCol = 0;
    std::size_t srcLine = 0;
    std::int64_t cellsAvailable = 0;
    while (cellsAvailable < cellsNeeded) {
        if (cellsNeeded - cellsAvailable < newCols) {
            lengths.push_back(cellsNeeded - cellsAvailable);
            break;
        }
        srcCol += newCols;
        if (srcLine < wrappedLines.size()) {
            const std::int64_t oldTrimmed =
                getWrappedLineTrimmedLength(wrappedLines, srcLine, oldCols);
            if (srcCol > oldTrimmed) {
                srcCol -= oldTrimmed;
                srcLine += 1;
            }
        }
        // A wide character that would be cut by the new edge starts the next line instead.
        const bool endsWithWide = newCols > 1 && srcLine < wrappedLines.size() &&
                                  widthAt(*wrappedLines[srcLine], srcCol - 1) == 2;
        if (endsWithWide)
            srcCol -= 1;
        const std::int64_t lineLength = endsWithWide ? newCols - 1 : newCols;
        lengths.push_back(lineLength);
        cellsAvailable += lineLength;
    }
    return lengths;
}

std::vector<std::int64_t> Buffer::getLinesToRemove(std::int64_t oldCols, std::int64_t newCols,
                                                   std::int64_t bufferAbsoluteY,
                                                   const CharData &nullChar) {
    std::vector<std::int64_t> toRemove;
    const std::int64_t count = lines_.count();
    for (std::int64_t i = 0; i < count - 1; ++i) {
        std::int64_t y = i + 1;
        if (!lines_[y].isWrapped())
            continue;
        LineGroup group{lines_.line(i)};
        while (y < count && lines_[y].isWrapped()) {
            group.push_back(lines_.line(y));
            ++y;
        }
        const auto groupSize = static_cast<std::int64_t>(group.size());
        // The group holding the cursor keeps its layout.
        if (bufferAbsoluteY >= i && bufferAbsoluteY < y) {
            i += groupSize - 1;
            continue;
        }
        std::size_t destLine = 0;
        std::int64_t destCol = getWrappedLineTrimmedLength(group, 0, oldCols);
        std::size_t srcLine = 1;
        std::int64_t srcCol = 0;
        while (srcLine < group.size()) {
            const std::int64_t srcTrimmed = getWrappedLineTrimmedLength(group, srcLine, oldCols);
            const std::int64_t n = std::min(srcTrimmed - srcCol, newCols - destCol);
            if (n > 0) {
                group[destLine]->resize(std::max(newCols, group[destLine]->count()), nullChar);
                group[destLine]->copyFrom(*group[srcLine], srcCol, destCol, n);
            }
            destCol += std::max<std::int64_t>(0, n);
            if (destCol == newCols) {
                destLine += 1;
                destCol = 0;
            }
            srcCol += std::max<std::int64_t>(0, n);
            if (srcCol >= srcTrimmed) {
                srcLine += 1;
                srcCol = 0;
            }
            // A wide character cut by the new edge moves to the start of the next line.
            if (destCol == 0 && destLine != 0 && destLine < group.size() &&
                widthAt(*group[destLine - 1], newCols - 1) == 2) {
                group[destLine]->resize(std::max(newCols, group[destLine]->count()), nullChar);
                group[destLine]->copyFrom(*group[destLine - 1], newCols - 1, destCol++, 1);
                group[destLine - 1]->setCell(newCols - 1, nullChar);
            }
        }
        if (destLine < group.size()) {
            // A destination line that received nothing is blanked in place: it is removed below.
            if (destCol > 0)
                group[destLine]->resize(std::max(newCols, group[destLine]->count()), nullChar);
            group[destLine]->replaceCells(destCol, newCols, nullChar);
        }
        std::int64_t countToRemove = 0;
        for (std::int64_t ix = groupSize - 1; ix > 0; --ix) {
            if (ix > static_cast<std::int64_t>(destLine) ||
                group[static_cast<std::size_t>(ix)]->getTrimmedLength() == 0)
                ++countToRemove;
            else
                break;
        }
        if (countToRemove > 0) {
            toRemove.push_back(i + groupSize - countToRemove);
            toRemove.push_back(countToRemove);
        }
        i += groupSize - 1;
    }
    return toRemove;
}

void Buffer::reflowWider(std::int64_t oldCols, std::int64_t newCols, std::int64_t newRows) {
    const std::vector<std::int64_t> toRemove =
        getLinesToRemove(oldCols, newCols, yBase_ + y_, plainBlank);
    if (toRemove.empty())
        return;
    const std::int64_t oldCount = lines_.count();
    LineGroup layout;
    layout.reserve(static_cast<std::size_t>(oldCount));
    std::int64_t countRemoved = 0;
    std::size_t next = 0;
    for (std::int64_t i = 0; i < oldCount; ++i) {
        if (next < toRemove.size() && toRemove[next] == i) {
            const std::int64_t run = toRemove[next + 1];
            countRemoved += run;
            i += run - 1;
            next += 2;
            continue;
        }
        layout.push_back(lines_.line(i));
    }
    const auto kept = static_cast<std::int64_t>(layout.size());
    for (std::int64_t i = 0; i < kept; ++i)
        lines_.set(i, std::move(layout[static_cast<std::size_t>(i)]));
    // No line object may stay reachable twice: the slots past the new end are emptied.
    for (std::int64_t i = kept; i < oldCount; ++i)
        lines_.set(i, nullptr);
    lines_.setCount(kept);

    for (std::int64_t k = 0; k < countRemoved; ++k) {
        if (yBase_ > 0) {
            if (yDisp_ == yBase_)
                yDisp_ -= 1;
            yBase_ -= 1;
        } else {
            if (y_ > 0)
                y_ -= 1;
            if (lines_.count() < newRows)
                lines_.push(makeBlankLine(newCols, false));
        }
    }
    savedY = std::max<std::int64_t>(0, savedY - countRemoved);
    // The lines below the joined groups moved up: count the removed lines like trimmed ones.
    linesTop += countRemoved;
}

void Buffer::reflowNarrower(std::int64_t oldCols, std::int64_t newCols, std::int64_t newRows) {
    std::vector<InsertionSet> toInsert;
    std::int64_t countToInsert = 0;
    for (std::int64_t y = lines_.count() - 1; y >= 0; --y) {
        {
            const BufferLine &line = lines_[y];
            if (!line.isWrapped() && line.getTrimmedLength() <= newCols)
                continue;
        }
        LineGroup group{lines_.line(y)};
        while (group.front()->isWrapped() && y > 0) {
            --y;
            group.insert(group.begin(), lines_.line(y));
        }
        const auto groupSize = static_cast<std::int64_t>(group.size());
        const std::int64_t absoluteY = yBase_ + y_;
        if (absoluteY >= y && absoluteY < y + groupSize)
            continue;

        const std::int64_t lastLineLength = group.back()->getTrimmedLength();
        const std::vector<std::int64_t> destLineLengths =
            getNewLineLengths(group, oldCols, newCols);
        const std::int64_t linesToAdd =
            static_cast<std::int64_t>(destLineLengths.size()) - groupSize;
        std::int64_t trimmed;
        if (yBase_ == 0 && y_ != lines_.count() - 1)
            trimmed = std::max<std::int64_t>(0, y_ - lines_.maxLength() + linesToAdd);
        else
            trimmed = std::max<std::int64_t>(0, lines_.count() - lines_.maxLength() + linesToAdd);

        if (linesToAdd > 0) {
            InsertionSet set;
            for (std::int64_t i = 0; i < linesToAdd; ++i)
                set.lines.push_back(makeBlankLine(newCols, true));
            set.start = y + groupSize + countToInsert;
            countToInsert += linesToAdd;
            group.insert(group.end(), set.lines.begin(), set.lines.end());
            toInsert.push_back(std::move(set));
        }

        // Move the cells backwards, so that the copy can be done in place.
        std::int64_t destIndex = static_cast<std::int64_t>(destLineLengths.size()) - 1;
        auto destLength = [&](std::int64_t i) {
            return i >= 0 ? destLineLengths[static_cast<std::size_t>(i)] : 0;
        };
        std::int64_t destCol = destLength(destIndex);
        if (destCol == 0) {
            destIndex -= 1;
            destCol = destLength(destIndex);
        }
        std::int64_t srcIndex = groupSize - 1;
        std::int64_t srcCol = lastLineLength;
        while (srcIndex >= 0 && destIndex >= 0) {
            const std::int64_t n = std::min(srcCol, destCol);
            group[static_cast<std::size_t>(destIndex)]->copyFrom(
                *group[static_cast<std::size_t>(srcIndex)], srcCol - n, destCol - n, n);
            destCol -= n;
            if (destCol == 0) {
                destIndex -= 1;
                destCol = destLength(destIndex);
            }
            srcCol -= n;
            if (srcCol == 0) {
                srcIndex -= 1;
                srcCol = getWrappedLineTrimmedLength(
                    group, static_cast<std::size_t>(std::max<std::int64_t>(srcIndex, 0)), oldCols);
            }
        }
        // A wide character that did not fit left a blank at the end of its line.
        for (std::size_t i = 0; i < group.size() && i < destLineLengths.size(); ++i)
            if (destLineLengths[i] < newCols)
                group[i]->setCell(destLineLengths[i], plainBlank);

        for (std::int64_t k = linesToAdd - trimmed; k > 0; --k) {
            if (yBase_ == 0) {
                if (y_ < newRows - 1) {
                    y_ += 1;
                    const std::int64_t last = lines_.count() - 1;
                    lines_.set(last, nullptr);
                    lines_.setCount(last);
                } else {
                    yBase_ += 1;
                    if (yDisp_ >= 0)
                        yDisp_ += 1;
                }
            } else if (yBase_ <
                       std::min(lines_.maxLength(), lines_.count() + countToInsert) - newRows) {
                if (yBase_ == yDisp_)
                    yDisp_ += 1;
                yBase_ += 1;
            }
        }
        // A group whose text now fits in fewer lines gives a negative count; the saved cursor
        // still stays on the screen, or a checkpoint of it could not be restored.
        savedY = std::clamp<std::int64_t>(savedY + linesToAdd, 0, yBase_ + newRows - 1);
    }
    rearrange(toInsert, countToInsert);
}

void Buffer::rearrange(const std::vector<InsertionSet> &toInsert, std::int64_t countToInsert) {
    if (toInsert.empty())
        return;
    const std::int64_t originalCount = lines_.count();
    LineGroup original;
    original.reserve(static_cast<std::size_t>(originalCount));
    for (std::int64_t i = 0; i < originalCount; ++i)
        original.push_back(lines_.line(i));
    const std::int64_t newCount = std::min(lines_.maxLength(), originalCount + countToInsert);
    lines_.setCount(newCount);

    std::int64_t originalIndex = originalCount - 1;
    std::int64_t insertedSoFar = 0;
    std::size_t nextSet = 0;
    for (std::int64_t i = newCount - 1; i >= 0; --i) {
        const InsertionSet *next = nextSet < toInsert.size() ? &toInsert[nextSet] : nullptr;
        if (next && next->start > originalIndex + insertedSoFar) {
            for (auto it = next->lines.rbegin(); it != next->lines.rend(); ++it) {
                if (i >= 0)
                    lines_.set(i, *it);
                --i;
            }
            ++i;
            insertedSoFar += static_cast<std::int64_t>(next->lines.size());
            ++nextSet;
        } else if (originalIndex >= 0) {
            lines_.set(i, original[static_cast<std::size_t>(originalIndex--)]);
        }
    }
    // The oldest lines that no longer fit fell off the top of the scrollback.
    const std::int64_t dropped = originalCount + countToInsert - newCount;
    if (dropped > 0)
        linesTop += dropped;
}

} // namespace pictavo::term
