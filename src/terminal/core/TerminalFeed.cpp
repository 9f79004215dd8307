// Feeding, the dirty-row range, replies, cursor visibility and synchronized output.
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"

#include "platform/Dispatch.h"

namespace pictavo::term {

// The hook runs once per feed, after the parser has taken the whole span, so a host that redraws
// from it sees the state left by the last byte. It also runs for an empty span.
void Terminal::feed(ByteSpan bytes) {
    parser_.parse(bytes);
    if (hooks_.feedDidFinish)
        hooks_.feedDidFinish();
}

void Terminal::feed(std::string_view text) {
    feed(ByteSpan(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

void Terminal::updateRange(std::int64_t y, bool scrolling) {
    updateRange(*buffer, y, scrolling);
}

void Terminal::updateRange(const Buffer &borrowing, std::int64_t y, bool scrolling) {
    RenderMailbox &m = *renderMailbox_;
    if (!scrolling) {
        const std::int64_t v = y + borrowing.yDisp();
        if (v >= 0) {
            m.scrollInvariantStart = std::min(m.scrollInvariantStart, v);
            m.scrollInvariantEnd = std::max(m.scrollInvariantEnd, v);
        }
    }
    if (y >= 0) {
        m.refreshStart = std::min(m.refreshStart, y);
        m.refreshEnd = std::max(m.refreshEnd, y);
    }
}

// Marking the two ends is enough, because the ranges grow by minimum and maximum and so cover the
// rows between them. The ends may come in either order.
void Terminal::updateRange(std::int64_t startLine, std::int64_t endLine, bool scrolling) {
    updateRange(startLine, scrolling);
    updateRange(endLine, scrolling);
}

void Terminal::updateFullScreen() {
    RenderMailbox &m = *renderMailbox_;
    m.refreshStart = 0;
    m.refreshEnd = rows_;
    m.scrollInvariantStart = buffer->yDisp();
    m.scrollInvariantEnd = buffer->yDisp() + rows_;
}

std::optional<std::pair<std::int64_t, std::int64_t>> Terminal::takeUpdateRange() {
    return renderMailbox_->take(rows_);
}

std::optional<std::pair<std::int64_t, std::int64_t>> Terminal::getUpdateRange() const {
    // Reading does not change the mailbox, so asking twice gives the same range if nothing was
    // marked or taken in between.
    const RenderMailbox &m = *renderMailbox_;
    if (m.isEmpty())
        return std::nullopt;
    return std::make_pair(m.refreshStart, m.refreshEnd);
}

std::optional<std::pair<std::int64_t, std::int64_t>>
Terminal::getScrollInvariantUpdateRange() const {
    const RenderMailbox &m = *renderMailbox_;
    // Emptiness is tested on this pair itself: a scrolling update widens the refresh range alone,
    // so one range can be empty while the other is not.
    if (m.scrollInvariantStart == RenderMailbox::emptyStart && m.scrollInvariantEnd == -1)
        return std::nullopt;
    return std::make_pair(m.scrollInvariantStart, m.scrollInvariantEnd);
}

void Terminal::sendResponse(std::string_view text) {
    sendResponse(std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

void Terminal::sendResponse(std::span<const std::uint8_t> bytes) {
    if (auto d = delegate())
        d->send(*this, bytes);
}

void Terminal::showCursor() {
    // The early return means the delegate hears of changes, not repeats. The flag is set before
    // the call, so a delegate that reads the mode back sees the new state.
    if (!modes_.cursorHidden)
        return;
    modes_.cursorHidden = false;
    if (auto d = delegate())
        d->showCursor(*this);
}

void Terminal::hideCursor() {
    if (modes_.cursorHidden)
        return;
    modes_.cursorHidden = true;
    if (auto d = delegate())
        d->hideCursor(*this);
}

void Terminal::beginSynchronizedOutput() {
    const bool wasActive = synchronizedOutputActive;
    synchronizedOutputActive = true;
    // A repeated begin pushes the deadline back, but it neither starts a second repaint frame nor
    // tells the delegate again.
    scheduleSynchronizedOutputTimeout();
    if (wasActive)
        return;
    buffer->repaintOverflowFrameBegan(hooks_.repaintOverflowClock());
    if (auto d = delegate())
        d->synchronizedOutputChanged(*this, true);
}

void Terminal::scheduleSynchronizedOutputTimeout() {
    if (hooks_.scheduleHook) {
        // The earlier action is cancelled first, or its older deadline would end a frame that has
        // since been extended.
        if (synchronizedOutputTimeoutToken && hooks_.cancelScheduleHook)
            hooks_.cancelScheduleHook(*synchronizedOutputTimeoutToken);
        // The action may outlive the terminal only if the host fails to cancel it on destruction;
        // the destructor does cancel it.
        synchronizedOutputTimeoutToken =
            hooks_.scheduleHook(synchronizedOutputTimeoutSeconds, [this] {
                if (synchronizedOutputActive)
                    endSynchronizedOutput();
            });
        return;
    }
    cancelMainQueueTimeout();
    // The queued action is not removed from the queue; it shares this flag and checks it when it
    // runs. Each scheduling makes a fresh flag, so an action cancelled earlier stays cancelled
    // after a new one is queued. The flag is read before the members, so a cancelled action does
    // not touch the terminal.
    auto cancelled = std::make_shared<bool>(false);
    synchronizedOutputTimeoutItem = cancelled;
    Dispatch::onMainAfter(synchronizedOutputTimeoutSeconds, [this, cancelled] {
        if (!*cancelled && synchronizedOutputActive)
            endSynchronizedOutput();
    });
}

void Terminal::cancelMainQueueTimeout() {
    if (synchronizedOutputTimeoutItem) {
        *synchronizedOutputTimeoutItem = true;
        synchronizedOutputTimeoutItem.reset();
    }
}

void Terminal::endSynchronizedOutput() {
    if (!synchronizedOutputActive)
        return;
    // Cleared before the calls below, so a nested end made from one of them returns at once.
    synchronizedOutputActive = false;
    if (buffer->repaintOverflowFrameEnded()) {
        // The old drawing left the scrollback: everything on screen moved.
        renderMailbox_->fullInvalidate = true;
        updateFullScreen();
        if (auto d = delegate())
            d->scrolled(*this, buffer->yDisp());
    }
    cancelMainQueueTimeout();
    // The frame is over: its host-scheduled time-out is not needed, and a terminal destroyed
    // later must not cancel a token its host has already forgotten.
    if (synchronizedOutputTimeoutToken) {
        const auto token = *synchronizedOutputTimeoutToken;
        synchronizedOutputTimeoutToken.reset();
        if (hooks_.cancelScheduleHook)
            hooks_.cancelScheduleHook(token);
    }
    refresh(0, rows_ - 1);
    if (auto d = delegate())
        d->synchronizedOutputChanged(*this, false);
}

} // namespace pictavo::term
