// The two writing operations of Buffer: every printed cell goes through one of them.
#include "terminal/buffer/Buffer.h"

#include <algorithm>

namespace pictavo::term {

void Buffer::wrapToNextLine() {
    x_ = leftEdge();
    if (y_ < scrollBottom_) {
        y_ += 1;
        lines_[yBase_ + y_].setWrapped(true);
    } else {
        scroll(true);
    }
}

// The cursor is parked past the right edge: the next line is not (yet) a continuation of this
// one, so a wrapped mark left from its earlier contents must go.
void Buffer::clearStaleContinuation() {
    const std::int64_t next = yBase_ + y_ + 1;
    if (next < lines_.count()) {
        BufferLine &line = lines_[next];
        if (line.isWrapped())
            line.setWrapped(false);
    }
}

void Buffer::insertCharacter(const CharData &cell) {
    const std::int64_t w = cell.width();
    const std::int64_t right = rightEdge();
    if (x_ + w - 1 > right) {
        if (wraparound) {
            wrapToNextLine();
        } else {
            if (w == 2)
                return;
            x_ = right;
        }
    }
    BufferLine &line = lines_[yBase_ + y_];
    const Attribute attribute = cell.attribute();
    if (insertMode && w > 0) {
        // The gap and a cut wide character's first half become blanks in the attribute being
        // written (not the erase attribute): the character drawn next to them carries it too.
        const CharData blank(attribute, 0, 1);
        line.insertCells(x_, w, right, blank);
        // A wide character pushed against the edge would be cut in half: blank its first half.
        const std::int64_t edge = std::min({right, cols_ - 1, line.count() - 1});
        if (edge >= 0 && line[edge].width() == 2)
            line.setCell(edge, blank);
    }
    if (x_ >= cols_)
        x_ = cols_ - 1;
    line.setCell(x_, cell);
    x_ += 1;
    // The columns a wide character covers hold code 0, width 0 and the character's attribute.
    const CharData filler(attribute, 0, 0);
    for (std::int64_t k = 1; k < w && x_ < cols_; ++k) {
        line.setCell(x_, filler);
        x_ += 1;
    }
    if (x_ > right)
        clearStaleContinuation();
}

void Buffer::repeatCharacter(const CharData &cell, std::int64_t count) {
    const std::int64_t w = cell.width();
    const CharData blank(cell.attribute(), 0, 1);
    const CharData filler(cell.attribute(), 0, 0);
    while (count > 0) {
        const std::int64_t right = rightEdge();
        if (x_ + w - 1 > right && !wraparound) {
            // Held at the right edge: after the first write there the writes come back to the
            // same state every other write at most, so the last two or three write what all the
            // rest would.
            insertCharacter(cell);
            std::int64_t rest = count - 1;
            if (rest > 3)
                rest = 2 + rest % 2;
            for (; rest > 0; --rest)
                insertCharacter(cell);
            return;
        }
        // The last column a write lands on as it is, neither wrapping nor clamped to the screen
        // (a cell without width is written one past the right edge before it wraps).
        const std::int64_t last =
            std::min(right - std::max<std::int64_t>(w - 1, 0) + (w == 0 ? 1 : 0),
                     cols_ - std::max<std::int64_t>(w, 1));
        if (x_ > last) {
            const std::int64_t x = x_, y = y_, base = yBase_;
            insertCharacter(cell); // wraps, or is clamped
            --count;
            // A write that left the cursor where it was (a cell without width clamped to the
            // screen's last column) is all the rest would do again.
            if (x_ == x && y_ == y && yBase_ == base)
                return;
            continue;
        }
        const std::int64_t step = std::max<std::int64_t>(w, 1);
        const std::int64_t run = std::min(count, (last - x_) / step + 1);
        BufferLine &line = lines_[yBase_ + y_];
        if (insertMode && w > 0) {
            // One insertion for the run leaves what one per write leaves: the cells pushed
            // through the edge are lost either way, and only the last one left there can be a
            // cut wide character.
            line.insertCells(x_, run * w, right, blank);
            const std::int64_t edge = std::min({right, cols_ - 1, line.count() - 1});
            if (edge >= 0 && line[edge].width() == 2)
                line.setCell(edge, blank);
        }
        if (w <= 1) {
            line.fill(cell, x_, run);
        } else {
            for (std::int64_t k = 0; k < run; ++k) {
                line.setCell(x_ + k * w, cell);
                for (std::int64_t j = 1; j < w; ++j)
                    line.setCell(x_ + k * w + j, filler);
            }
        }
        x_ += run * step;
        count -= run;
        if (x_ > right)
            clearStaleContinuation();
    }
}

std::int64_t Buffer::insertAsciiRun(std::string_view bytes, const Attribute &attribute) {
    if (insertMode || bytes.empty())
        return 0;
    const auto n = static_cast<std::int64_t>(bytes.size());
    const std::int64_t right = rightEdge();
    if (x_ <= right && right - x_ + 1 >= n) {
        lines_[yBase_ + y_].fillAsciiRun(x_, attribute, bytes);
        x_ += n;
        if (x_ > right)
            clearStaleContinuation();
        return n;
    }
    std::int64_t written = 0;
    while (written < n) {
        if (x_ > right) {
            if (!wraparound)
                return written;
            wrapToNextLine();
        }
        const std::int64_t chunk = std::min(n - written, rightEdge() - x_ + 1);
        if (chunk <= 0)
            return written;
        lines_[yBase_ + y_].fillAsciiRun(
            x_, attribute,
            bytes.substr(static_cast<std::size_t>(written), static_cast<std::size_t>(chunk)));
        x_ += chunk;
        written += chunk;
        if (x_ > rightEdge())
            clearStaleContinuation();
    }
    return n;
}

} // namespace pictavo::term
