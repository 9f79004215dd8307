/*
 * Keeps lines in a ring, so that dropping the oldest one only moves the start instead of shifting
 * the others. Callers use logical indexes counted from the oldest line; physical turns them into
 * slots, and slot grows the storage when a slot is first needed. A slot may stay empty until line
 * reads it and asks makeEmpty for a line. Operations that outgrow the ring rotate the start and
 * lose lines from the front, and they must read the lines they move before those slots are reused.
 */
#include "terminal/buffer/CircularBufferLineList.h"

#include "terminal/support/Diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pictavo::term {

namespace {
[[noreturn]] void fatal(const char *message) {
    std::fprintf(stderr, "CircularBufferLineList: %s\n", message);
    std::abort();
}
} // namespace

CircularBufferLineList::CircularBufferLineList(std::int64_t maxLength) : maxLength_(maxLength) {
    if (maxLength <= 0)
        fatal("a ring needs at least one slot");
}

// With 5 slots and a start of 3, logical index 4 is slot (4 + 3) % 5 = 2. The index is not
// compared with count_, because push addresses the slot just past the last line.
std::int64_t CircularBufferLineList::physical(std::int64_t index) const {
    if (index < 0)
        fatal("negative line index");
    return (index + startIndex_) % maxLength_;
}

// The returned reference lasts only until the storage grows again.
CircularBufferLineList::LinePtr &CircularBufferLineList::slot(std::int64_t p) {
    if (p >= static_cast<std::int64_t>(slots_.size()))
        slots_.resize(static_cast<std::size_t>(p) + 1);
    return slots_[static_cast<std::size_t>(p)];
}

// Changes only the number of lines in use; the slots keep what they hold.
void CircularBufferLineList::setCount(std::int64_t count) {
    if (count > maxLength_ || count < 0)
        fatal("count out of range");
    count_ = count;
}

void CircularBufferLineList::setMaxLength(std::int64_t maxLength) {
    if (maxLength == maxLength_)
        return;
    if (maxLength <= 0)
        fatal("a ring needs at least one slot");
    std::vector<LinePtr> fresh;
    for (std::size_t p = 0; p < slots_.size(); ++p) {
        if (!slots_[p])
            continue;
        const std::int64_t logical =
            (static_cast<std::int64_t>(p) - startIndex_ + maxLength_) % maxLength_;
        // Shrinking keeps the lines at the front and drops those whose index no longer fits.
        if (logical >= maxLength)
            continue;
        if (logical >= static_cast<std::int64_t>(fresh.size()))
            fresh.resize(static_cast<std::size_t>(logical) + 1);
        fresh[static_cast<std::size_t>(logical)] = std::move(slots_[p]);
    }
    slots_ = std::move(fresh);
    maxLength_ = maxLength;
    startIndex_ = 0;
    if (count_ > maxLength_)
        count_ = maxLength_;
}

void CircularBufferLineList::setStartIndex(std::int64_t start) {
    // The second modulo handles negative starts: with 5 slots, -1 becomes 4.
    startIndex_ = ((start % maxLength_) + maxLength_) % maxLength_;
}

void CircularBufferLineList::rotateStart(std::int64_t by) {
    // Callers in this class pass zero or more; reducing the amount first keeps the sum small.
    startIndex_ = (startIndex_ + by % maxLength_) % maxLength_;
}

// The trimmed lines stay in their slots, now outside the counted range, until something overwrites
// them.
void CircularBufferLineList::trimStart(std::int64_t n) {
    n = std::min(std::max<std::int64_t>(0, n), count_);
    rotateStart(n);
    count_ -= n;
}

const CircularBufferLineList::LinePtr &CircularBufferLineList::line(std::int64_t index) {
    const std::int64_t p = physical(index);
    LinePtr &s = slot(p);
    if (!s) {
        if (!makeEmpty)
            fatal("an empty slot was read without a line factory");
        // The factory receives the slot number, not the logical index.
        s = makeEmpty(p);
    }
    return s;
}

// Taking the pointer by value matters: callers pass references obtained from slot, and the call to
// slot here may reallocate the storage they point into.
void CircularBufferLineList::set(std::int64_t index, LinePtr line) {
    slot(physical(index)) = std::move(line);
}

// Unlike line, this neither creates a line nor grows the storage.
bool CircularBufferLineList::hasLine(std::int64_t index) const {
    const std::int64_t p = physical(index);
    return p < static_cast<std::int64_t>(slots_.size()) && slots_[static_cast<std::size_t>(p)];
}

void CircularBufferLineList::push(LinePtr line) {
    // Must be read before the line is moved into its slot.
    const bool images = line && line->hasImages();
    set(count_, std::move(line));
    // In a full ring, index count_ wraps onto the oldest line's slot. With 5 slots and a start of
    // 2, the new line overwrites slot 2; the start then becomes 3, which makes slot 2 logical
    // index 4, the last.
    if (count_ == maxLength_)
        rotateStart(1);
    else
        count_ += 1;
    if (images && onLinePushed)
        onLinePushed(true);
}

CircularBufferLineList::LinePtr CircularBufferLineList::recycle(const Attribute &clearAttribute) {
    if (count_ != maxLength_) {
        std::fputs("can only recycle when the buffer is full\n", stdout);
        std::fflush(stdout);
        std::abort();
    }
    // After the rotation the former oldest line is the last one, ready to be reset and used again.
    rotateStart(1);
    const std::int64_t p = physical(count_ - 1);
    if (p >= static_cast<std::int64_t>(slots_.size()) || !slots_[static_cast<std::size_t>(p)])
        return nullptr;
    LinePtr &s = slots_[static_cast<std::size_t>(p)];
    // Noted first, since the reset comes before the callback is told about images.
    const bool hadImages = s->hasImages();
    s->resetForReuse(clearAttribute, false);
    if (hadImages && onLineRecycled)
        onLineRecycled(true);
    return s;
}

// Does the work of recycle without handing out the line. The result tells whether the ring
// rotated, so an empty last slot still gives true.
bool CircularBufferLineList::recycleDiscarding(const Attribute &clearAttribute) {
    if (count_ != maxLength_)
        return false;
    rotateStart(1);
    const std::int64_t p = physical(count_ - 1);
    if (p >= static_cast<std::int64_t>(slots_.size()) || !slots_[static_cast<std::size_t>(p)])
        return true;
    BufferLine &line = *slots_[static_cast<std::size_t>(p)];
    const bool hadImages = line.hasImages();
    line.resetForReuse(clearAttribute, false);
    if (hadImages && onLineRecycled)
        onLineRecycled(true);
    return true;
}

void CircularBufferLineList::splice(std::int64_t start, std::int64_t deleteCount,
                                    const std::vector<LinePtr> &items,
                                    const ChangeCallback &change) {
    // Closes the gap from the front upwards, so each line is read before its slot is overwritten.
    if (deleteCount > 0) {
        for (std::int64_t i = start; i < count_ - deleteCount; ++i) {
            set(i, slot(physical(i + deleteCount)));
            if (change)
                change(i);
        }
        count_ -= std::min(deleteCount, count_);
    }
    const auto n = static_cast<std::int64_t>(items.size());
    if (n == 0)
        return;
    // Going from the last line down keeps the tail from overwriting itself.
    if (count_ + n <= maxLength_) {
        // No slot wraps onto a line still to be read: move the tail up in place.
        for (std::int64_t i = count_ - 1; i >= start; --i) {
            set(i + n, slot(physical(i)));
            if (change)
                change(i + n);
        }
        for (std::int64_t j = 0; j < n; ++j) {
            set(start + j, items[static_cast<std::size_t>(j)]);
            if (change)
                change(start + j);
        }
        count_ += n;
        return;
    }
    // Overflow: the oldest lines fall off. The tail is read before the start rotates, because
    // its new slots overlap the slots of the lines being dropped.
    const std::int64_t excess = count_ + n - maxLength_;
    std::vector<LinePtr> tail;
    for (std::int64_t i = start; i < count_; ++i)
        tail.push_back(slot(physical(i)));
    rotateStart(excess);
    count_ = maxLength_;
    std::int64_t dst = start - excess;
    auto place = [&](const LinePtr &l) {
        // A negative position means the entry itself falls off the front. It is skipped, but the
        // position still advances.
        if (dst >= 0) {
            set(dst, l);
            if (change)
                change(dst);
        }
        ++dst;
    };
    for (const auto &item : items)
        place(item);
    for (const auto &l : tail)
        place(l);
}

bool CircularBufferLineList::shiftElements(std::int64_t start, std::int64_t count,
                                           std::int64_t offset) {
    const char *reason = nullptr;
    if (count < 0)
        reason = "count < 0";
    else if (start < 0)
        reason = "start < 0";
    else if (start >= count_)
        reason = "start >= self.count";
    else if (start + offset <= 0)
        reason = "start+offset <= 0";
    // A refused move is reported and leaves the ring unchanged.
    if (reason) {
        diagnostic("Assertion at start=" + std::to_string(start) + " count=" +
                   std::to_string(count) + " offset=" + std::to_string(offset) + ": " + reason);
        return false;
    }
    // The copying direction follows the offset, so an overlapping run is read before it is
    // overwritten. Slots are copied, not emptied: vacated positions hold the same lines until they
    // are set again.
    if (offset <= 0) {
        for (std::int64_t i = 0; i < count; ++i)
            set(start + offset + i, slot(physical(start + i)));
    } else if (start + count + offset <= maxLength_) {
        for (std::int64_t i = count - 1; i >= 0; --i)
            set(start + i + offset, slot(physical(start + i)));
        // Moving 3 lines from 2 by 2 in a ring of 10 with 5 lines raises the count to 7.
        count_ = std::max(count_, start + count + offset);
    } else {
        // The moved run reaches past the ring's end: the oldest lines fall off. Read the run
        // before rotating, since its new slots overlap the dropped lines' slots.
        const std::int64_t excess = start + count + offset - maxLength_;
        std::vector<LinePtr> moved;
        for (std::int64_t i = 0; i < count; ++i)
            moved.push_back(slot(physical(start + i)));
        rotateStart(excess);
        count_ = maxLength_;
        for (std::int64_t i = 0; i < count; ++i) {
            // With 10 slots, moving 4 lines from 6 by 2 gives an excess of 2, so the run keeps
            // indexes 6 to 9 while the older lines move down by 2.
            const std::int64_t dst = start + i + offset - excess;
            if (dst >= 0)
                set(dst, moved[static_cast<std::size_t>(i)]);
        }
    }
    return true;
}

} // namespace pictavo::term
