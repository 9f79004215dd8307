/*
 * Maps the text just before the cursor to grid segments, then turns those segments into view
 * rectangles. A walk object starts at the cursor and moves left one character at a time, climbing
 * a row when it reaches column 0, and uses up the skip count before the wanted count. It gathers
 * characters and segments backwards, and its last step reverses both. A step that meets something
 * it cannot map ends the walk, so callers get the whole slice or none.
 */
#include "terminal/selection/TypedTextLocator.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/support/CellText.h"

#include <algorithm>

namespace pictavo::term {

namespace {

// Together with the cursor's own row, a slice spans at most 16 rows.
constexpr std::int64_t maxRowsClimbed = 15;

std::int64_t utf16Length(const std::u32string &text) {
    std::int64_t n = 0;
    for (char32_t c : text)
        n += c >= 0x10000 ? 2 : 1;
    return n;
}

bool isSingleWidthRow(const BufferLine &line) {
    return line.renderMode() == BufferLine::RenderLineMode::single;
}

bool isPlainDefault(const Attribute &a) {
    return a.a0 == Attribute::plainDefault.a0 && a.a1 == Attribute::plainDefault.a1 &&
           a.a2 == Attribute::plainDefault.a2;
}

// The walk from the cursor leftwards and upwards; collects right to left, bottom to top.
class SliceWalk {
public:
    SliceWalk(Terminal &terminal, std::int64_t count, std::int64_t skip, bool allowBreaks)
        : terminal_(terminal), buffer_(terminal.activeBuffer()), remaining_(count), skip_(skip),
          skipDone_(skip == 0), allowBreaks_(allowBreaks) {}

    std::optional<CorvaneGridSlice> run() {
        if (remaining_ < 1 || skip_ < 0 || terminal_.modes().marginMode ||
            buffer_.yDisp() != buffer_.yBase())
            return std::nullopt;
        row_ = buffer_.yBase() + buffer_.y();
        if (row_ < 0 || row_ >= buffer_.lines().count() || !isSingleWidthRow(line(row_)))
            return std::nullopt;
        // The column may equal cols(), one past the last cell, because col_ is an exclusive right
        // edge: the next step reads the cell to its left.
        const std::int64_t x = buffer_.x();
        if (x < 0 || x > terminal_.cols())
            return std::nullopt;
        if (x < line(row_).count() && line(row_)[x].width() == 0)
            return std::nullopt;
        col_ = std::min(line(row_).count(), x);
        end_ = col_;
        while (skip_ > 0 || remaining_ > 0) {
            const bool ok = col_ == 0 ? climb() : stepLeft();
            if (!ok)
                return std::nullopt;
        }
        return finish();
    }

private:
    BufferLine &line(std::int64_t row) { return buffer_.lines()[row]; }

    bool stepLeft() {
        const BufferLine &l = line(row_);
        col_ -= 1;
        int halves = 0;
        // Passes the empty half of a wide character to reach its lead cell. With one in columns 2
        // and 3, col_ goes from 4 to 3, finds width 0 and stops at 2 with halves at 1.
        while (l[col_].width() == 0) {
            if (col_ == 0)
                return false;
            ++halves;
            col_ -= 1;
        }
        if (halves > 0 && (halves != 1 || l[col_].width() != 2))
            return false;
        const CharData &cell = l[col_];
        const std::u32string character =
            cell.code() == 0 ? std::u32string(U" ") : terminal_.character(cell.code());
        const std::int64_t length = utf16Length(character);
        if (cell.width() != 1)
            slice_.sawWide = true;
        if (skip_ >= 1) {
            const bool blank = character == U" " || character == U"\u00A0";
            if (!blank || length > skip_)
                return false;
            skip_ -= length;
            // The slice's right edge settles here, after the last skipped blank; only from now on
            // may climb() cross a hard break.
            if (skip_ == 0) {
                end_ = col_;
                skipDone_ = true;
            }
            return true;
        }
        // A character is never split: U+1F600 counts two units, so with one unit left the walk
        // fails.
        if (length > remaining_)
            return false;
        characters_.push_back(character);
        remaining_ -= length;
        return true;
    }

    bool climb() {
        const bool softWrap = line(row_).isWrapped();
        if (!softWrap && !(allowBreaks_ && skipDone_))
            return false;
        if (row_ < 1 || climbed_ >= maxRowsClimbed)
            return false;
        climbed_ += 1;
        // Closes the row being left before row_ changes. During the skip, or with the right edge
        // at column 0, this row holds no wanted cell.
        if (skipDone_ && end_ >= 1)
            slice_.segments.push_back({row_, 0, end_});
        const BufferLine &lower = line(row_);
        row_ -= 1;
        const BufferLine &upper = line(row_);
        if (!isSingleWidthRow(upper))
            return false;
        col_ = upper.count();
        if (softWrap) {
            // A wide character that did not fit can leave a blank in the last column above. With
            // 80 cells the walk resumes at column 79, so the blank is not read as a space; a blank
            // with other attributes is kept.
            if (lower.count() > 0 && lower[0].width() == 2 && upper.count() > 0) {
                const CharData &edge = upper[upper.count() - 1];
                if (edge.code() == 0 && isPlainDefault(edge.attribute()) && edge.width() == 1) {
                    col_ = upper.count() - 1;
                    slice_.exact = false;
                }
            }
        } else {
            // Trims the empty cells at the row's end, so that "ls" in an 80-cell row puts col_ at
            // 2. A row with nothing left fails the walk.
            while (col_ > 0 && upper[col_ - 1].code() == 0 && upper[col_ - 1].width() == 1)
                col_ -= 1;
            if (col_ == 0 || remaining_ < 1)
                return false;
            remaining_ -= 1;
            characters_.push_back(U" ");
            slice_.exact = false;
        }
        end_ = col_;
        return true;
    }

    std::optional<CorvaneGridSlice> finish() {
        // When a hard break took the last unit, col_ equals end_ and this row adds no segment; the
        // slice then stands only if a lower row gave one.
        if (col_ < end_)
            slice_.segments.push_back({row_, col_, end_});
        else if (slice_.segments.empty())
            return std::nullopt;
        std::reverse(slice_.segments.begin(), slice_.segments.end());
        // Reverses whole cells, not code points, so the scalars inside a cell keep their order.
        for (auto it = characters_.rbegin(); it != characters_.rend(); ++it)
            for (char32_t c : *it)
                appendUtf8(slice_.text, c);
        return slice_;
    }

    Terminal &terminal_;
    Buffer &buffer_;
    std::int64_t remaining_;
    std::int64_t skip_;
    bool skipDone_;
    bool allowBreaks_;
    std::int64_t row_ = 0, col_ = 0, end_ = 0, climbed_ = 0;
    std::vector<std::u32string> characters_;
    CorvaneGridSlice slice_;
};

} // namespace

std::optional<CorvaneGridSlice> corvaneGridSlice(Terminal &terminal, std::int64_t utf16Count,
                                                 std::int64_t skippingTrailing,
                                                 bool allowSyntheticBreaks) {
    return SliceWalk(terminal, utf16Count, skippingTrailing, allowSyntheticBreaks).run();
}

std::optional<CorvaneTarget> corvaneTarget(const std::optional<CorvaneGridSlice> &slice,
                                           const CorvaneViewGeometry &view) {
    if (!slice || view.cellWidth <= 0 || view.cellHeight <= 0)
        return std::nullopt;
    CorvaneTarget target{slice->text, {}, slice->exact};
    if ((slice->sawWide && view.wideRunNaturalFlow) || view.inLiveResize || view.synchronizedOutput)
        return target;
    for (const auto &segment : slice->segments) {
        const std::int64_t d = segment.row - view.displayOffset;
        if (d < 0 || d >= view.rows)
            continue;
        // Rows count down from the top while y grows upwards, hence d + 1 for the bottom edge:
        // with cells 8 by 16, a frame height of 384 and d = 2, columns [3, 7) give x 24, y 336,
        // width 32.
        target.rects.push_back({view.cellWidth * double(segment.lower),
                                view.frameHeight - view.cellHeight * double(d + 1),
                                view.cellWidth * double(segment.upper - segment.lower),
                                view.cellHeight});
    }
    return target;
}

} // namespace pictavo::term
