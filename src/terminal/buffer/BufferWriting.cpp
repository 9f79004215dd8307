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
