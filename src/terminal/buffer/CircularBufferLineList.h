#pragma once

#include "terminal/buffer/BufferLine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pictavo::term {

// The scrollback and screen lines of one buffer, oldest first, in a fixed ring of slots, so that
// scrolling a full buffer is a rotation and the oldest lines fall off when the ring is full.
// Logical index i lives in slot (i + startIndex) mod maxLength. Slots are materialised lazily:
// storage for a slot is only taken when the slot is first written or read, and reading an empty
// slot creates its line through `makeEmpty`, so a large scrollback costs nothing until used.
class CircularBufferLineList final {
public:
    using LinePtr = std::shared_ptr<BufferLine>;
    using MakeEmpty = std::function<LinePtr(std::int64_t slot)>;
    using ImagesCallback = std::function<void(bool)>;
    using ChangeCallback = std::function<void(std::int64_t)>;

    explicit CircularBufferLineList(std::int64_t maxLength);

    MakeEmpty makeEmpty;
    // Called with true when `recycle` reset a line that carried images.
    ImagesCallback onLineRecycled;
    // Called with true when `push` stored a line that carries images.
    ImagesCallback onLinePushed;

    std::int64_t count() const { return count_; }
    // At most `maxLength` (more stops the process). Lowering it leaves the slots alone.
    void setCount(std::int64_t count);
    std::int64_t maxLength() const { return maxLength_; }
    // Rebuilds the slots with the first min(old, new) lines in logical order; startIndex
    // becomes 0; the count is kept (callers trim first).
    void setMaxLength(std::int64_t maxLength);
    std::int64_t startIndex() const { return startIndex_; }
    void setStartIndex(std::int64_t start);
    // Drops the `n` oldest lines: the start moves forward by min(n, count), the count shrinks.
    void trimStart(std::int64_t n);

    // The line at a logical index, created through `makeEmpty` when its slot is empty. Indexes
    // are not checked against `count`; a negative index stops the process.
    BufferLine &operator[](std::int64_t index) { return *line(index); }
    const LinePtr &line(std::int64_t index);
    void set(std::int64_t index, LinePtr line);
    // Whether the slot of a logical index holds a line (without creating one).
    bool hasLine(std::int64_t index) const;

    void push(LinePtr line);
    // The ring must be full: rotates the oldest line to the newest position as a blank line and
    // returns it (nothing when its slot was empty).
    LinePtr recycle(const Attribute &clearAttribute);
    // Like `recycle`, but returns false and changes nothing when the ring is not full.
    bool recycleDiscarding(const Attribute &clearAttribute);
    // Removes `deleteCount` lines at `start` and inserts `items` there; `change` is called with
    // every logical index that received another line. Overflow drops the oldest lines.
    void splice(std::int64_t start, std::int64_t deleteCount, const std::vector<LinePtr> &items,
                const ChangeCallback &change);
    // Moves `count` lines from `start` by `offset`; refuses bad arguments with a diagnostic.
    bool shiftElements(std::int64_t start, std::int64_t count, std::int64_t offset);

    // Every line held in storage, also beyond `count` (stale slots), in slot order.
    template <typename F> void forEachStoredLine(F &&f) const {
        for (const auto &slot : slots_)
            if (slot)
                f(*slot);
    }

private:
    std::int64_t physical(std::int64_t index) const;
    LinePtr &slot(std::int64_t physicalIndex);
    void rotateStart(std::int64_t by);

    std::vector<LinePtr> slots_;
    std::int64_t startIndex_ = 0;
    std::int64_t count_ = 0;
    std::int64_t maxLength_ = 0;
};

} // namespace pictavo::term
