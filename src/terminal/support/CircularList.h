/*
 * Keeps a fixed number of slots in a vector and addresses them by logical index, counted from a
 * movable start. Appending fills the slots in order and, once the ring is full, overwrites the
 * oldest element and moves the start on. Misuse that the ring detects ends the process rather than
 * throwing.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo::term {

// A ring of optional elements with the indexing and capacity rules of the line ring
// (CircularBufferLineList) but no recycling; reflow keeps index maps in it. Reading an empty slot
// creates the element with `makeEmpty`.
template <typename T> class CircularList {
public:
    explicit CircularList(std::int64_t maxLength)
        : array_(static_cast<std::size_t>(checked(maxLength))), maxLength_(maxLength) {}

    // Receives the physical slot, not the logical index; it must be set before an empty slot is
    // read.
    std::function<T(std::int64_t slot)> makeEmpty;

    std::int64_t count() const { return count_; }
    void setCount(std::int64_t count) {
        if (count > maxLength_ || count < 0)
            fail("count out of range");
        // Only the count changes: lowering it destroys no element, and raising it may expose empty
        // slots or earlier values.
        count_ = count;
    }
    std::int64_t maxLength() const { return maxLength_; }
    void setMaxLength(std::int64_t maxLength) {
        if (maxLength == maxLength_)
            return;
        std::vector<std::optional<T>> fresh(static_cast<std::size_t>(checked(maxLength)));
        const std::int64_t keep = std::min<std::int64_t>(maxLength_, maxLength);
        // Moves elements in logical order, which unrolls the ring: with capacity 3 and start 1,
        // slots 1, 2, 0 become 0, 1, 2. References to elements do not survive this.
        for (std::int64_t i = 0; i < keep; ++i)
            fresh[static_cast<std::size_t>(i)] = std::move(array_[physical(i)]);
        array_ = std::move(fresh);
        maxLength_ = maxLength;
        startIndex_ = 0;
    }
    std::int64_t startIndex() const { return startIndex_; }

    T &operator[](std::int64_t index) {
        auto &s = array_[physical(index)];
        if (!s) {
            if (!makeEmpty)
                fail("an empty slot was read without a factory");
            s = makeEmpty(static_cast<std::int64_t>(physical(index)));
        }
        return *s;
    }
    void set(std::int64_t index, T value) { array_[physical(index)] = std::move(value); }

    void push(T value) {
        // In a full ring physical(count_) is the oldest slot. With capacity 3 and start 0, the
        // fourth push writes slot 0 and start becomes 1, so index 2 now finds the new element.
        array_[physical(count_)] = std::move(value);
        if (count_ == maxLength_)
            startIndex_ = (startIndex_ + 1) % maxLength_;
        else
            ++count_;
    }

private:
    // Runs before the size is cast to unsigned, where a negative value would become a huge
    // allocation.
    static std::int64_t checked(std::int64_t n) {
        if (n <= 0)
            fail("a ring needs at least one slot");
        return n;
    }
    [[noreturn]] static void fail(const char *message) {
        std::fprintf(stderr, "CircularList: %s\n", message);
        std::abort();
    }
    std::size_t physical(std::int64_t index) const {
        if (index < 0)
            fail("negative index");
        return static_cast<std::size_t>((index + startIndex_) % maxLength_);
    }

    std::vector<std::optional<T>> array_;
    std::int64_t startIndex_ = 0;
    std::int64_t count_ = 0;
    std::int64_t maxLength_ = 0;
};

} // namespace pictavo::term
