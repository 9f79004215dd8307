/*
 * Moves the active buffer's top row (yDisp) between 0 and the line count minus the visible rows,
 * and derives the scroller's numbers from the same values. Requests by line, page or fraction work
 * out a target row and end in scrollTo, which clamps it, records whether it lies above the bottom
 * and marks the rows for update. The hooks run after scrollTo's locked block has ended.
 */
#include "terminal/view/Viewport.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"

#include <algorithm>

namespace pictavo::term {

namespace {

// ESC [ 5 ~ and ESC [ 6 ~, the usual terminal sequences for Page Up and Page Down.
constexpr std::uint8_t pageUpKey[] = {0x1B, '[', '5', '~'};
constexpr std::uint8_t pageDownKey[] = {0x1B, '[', '6', '~'};

} // namespace

// Lock held by the caller.
std::int64_t Viewport::bottomRow() const {
    // With 1000 lines and 24 rows the lowest top row is 976; a buffer shorter than the screen
    // gives 0.
    return std::max<std::int64_t>(terminal_.activeBuffer().lines().count() - terminal_.rows(), 0);
}

// Lock held by the caller. The terminal keeps its own copy: while it is set, new output leaves
// the viewport where the user scrolled it instead of bringing the live screen back.
void Viewport::setUserScrolling(bool on) {
    userScrolling_ = on;
    terminal_.modes().userScrolling = on;
}

double Viewport::scrollPosition() const {
    return lock_.withLock([&] {
        const Buffer &buffer = terminal_.activeBuffer();
        if (terminal_.isCurrentBufferAlternate() || buffer.yDisp() <= 0)
            return 0.0;
        const std::int64_t span = buffer.lines().count() - terminal_.rows();
        // yDisp is above 0 here, so the division happens only with a positive span; a span of 0 or
        // less gives 1.0.
        return buffer.yDisp() < span ? double(buffer.yDisp()) / double(span) : 1.0;
    });
}

double Viewport::thumbSize() const {
    return lock_.withLock([&] {
        if (terminal_.isCurrentBufferAlternate())
            return 0.0;
        // Counting at least one line avoids a division by zero.
        const auto count =
            double(std::max<std::int64_t>(terminal_.activeBuffer().lines().count(), 1));
        // 24 rows of 96 lines give 0.25; 24 of 10000 would give 0.0024 and are raised to 0.01.
        return std::max(double(terminal_.rows()) / count, 0.01);
    });
}

bool Viewport::canScroll() const {
    return lock_.withLock([&] {
        return !terminal_.isCurrentBufferAlternate() && terminal_.activeBuffer().hasScrollback() &&
               terminal_.rows() < terminal_.activeBuffer().lines().count();
    });
}

void Viewport::scrollTo(std::int64_t row, bool notifyAccessibility) {
    const bool moved = lock_.withLock([&] {
        const std::int64_t bottom = bottomRow();
        row = std::clamp<std::int64_t>(row, 0, bottom);
        // Set before the early return, so a request for the row already shown still refreshes the
        // flag.
        setUserScrolling(row < bottom);
        Buffer &buffer = terminal_.activeBuffer();
        if (row == buffer.yDisp())
            return false;
        buffer.setYDisp(row);
        terminal_.updateRange(0, terminal_.rows(), false);
        return true;
    });
    if (moved)
        afterMove(notifyAccessibility);
}

// Redraws first, then reports the position, which scrollPosition reads afresh under its own lock.
void Viewport::afterMove(bool notifyAccessibility) {
    if (hooks_.updateDisplay)
        hooks_.updateDisplay(notifyAccessibility);
    if (hooks_.scrolled)
        hooks_.scrolled(scrollPosition());
}

void Viewport::scrollToPosition(double position) {
    struct Target {
        std::int64_t row;
        bool stay;
        bool above;
    };
    const Target t = lock_.withLock([&] {
        const std::int64_t bottom = bottomRow();
        // The fraction is truncated to a row: 0.5 of a bottom row of 975 gives 487. Negative
        // positions end at 0, those above 1 at the bottom.
        const auto target = std::max<std::int64_t>(std::int64_t(position * double(bottom)), 0);
        const std::int64_t row = std::min(target, bottom);
        return Target{row, row == terminal_.activeBuffer().yDisp(),
                      target < terminal_.activeBuffer().lines().count() - terminal_.rows()};
    });
    // Already at the target row: only the flag is refreshed, and no hook runs.
    if (t.stay) {
        lock_.withLock([&] { setUserScrolling(t.above); });
        return;
    }
    scrollTo(t.row, true);
}

void Viewport::scrollUp(std::int64_t lines) {
    const std::int64_t top = lock_.withLock([&] { return terminal_.activeBuffer().yDisp(); });
    scrollTo(std::max<std::int64_t>(top - lines, 0), true);
}

void Viewport::scrollDown(std::int64_t lines) {
    const std::int64_t target = lock_.withLock([&] {
        // The span is negative when the buffer has fewer lines than the screen; the outer maximum
        // turns that into row 0.
        const std::int64_t span = terminal_.activeBuffer().lines().count() - terminal_.rows();
        return std::max<std::int64_t>(std::min(span, terminal_.activeBuffer().yDisp() + lines), 0);
    });
    scrollTo(target, true);
}

void Viewport::pageUp() {
    if (lock_.withLock([&] { return terminal_.isCurrentBufferAlternate(); })) {
        if (hooks_.send)
            hooks_.send(pageUpKey);
        return;
    }
    scrollUp(terminal_.rows());
}

void Viewport::pageDown() {
    if (lock_.withLock([&] { return terminal_.isCurrentBufferAlternate(); })) {
        if (hooks_.send)
            hooks_.send(pageDownKey);
        return;
    }
    scrollDown(terminal_.rows());
}

void Viewport::changeScrollback(std::optional<std::int64_t> lines) {
    lock_.withLock([&] {
        // Resizes the normal buffer's history even while the alternate screen is showing.
        terminal_.normalBuffer().changeHistorySize(lines);
        terminal_.options().scrollback = lines.value_or(0);
        terminal_.updateRange(0, terminal_.rows() - 1, false);
    });
    // Reported after the resize, since the position depends on the line count.
    if (hooks_.scrolled)
        hooks_.scrolled(scrollPosition());
    if (hooks_.queueDisplay)
        hooks_.queueDisplay();
}

} // namespace pictavo::term
