/*
 * Brackets the parse of one slice of output: the constructor records the trim count and which
 * buffer is active, and end() compares them with the state afterwards.
 */
#include "terminal/view/FeedSlice.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"

namespace pictavo::term {

FeedSlice::FeedSlice(Terminal &terminal)
    : terminal_(terminal), startLinesTrimmed_(terminal.activeBuffer().totalLinesTrimmed()),
      startOnAlternate_(terminal.isCurrentBufferAlternate()) {
    terminal_.setScrollNotificationBatching(true);
}

FeedSlice::Outcome FeedSlice::end(bool selectionActive) {
    Outcome out;
    // The two buffers' counts can't be compared, so a switch yields neither result. Otherwise 100
    // to 130 gives 30 trimmed lines, and 100 to 0 clears the selection.
    if (selectionActive && terminal_.isCurrentBufferAlternate() == startOnAlternate_) {
        const std::int64_t d = terminal_.activeBuffer().totalLinesTrimmed() - startLinesTrimmed_;
        if (d > 0)
            out.trimmedLines = d;
        else if (d < 0)
            out.clearSelection = true;
    }
    terminal_.setScrollNotificationBatching(false);
    if (terminal_.takeScrollNotificationPending())
        out.scrolledTo = terminal_.activeBuffer().yDisp();
    out.synchronizedOutputActive = terminal_.isSynchronizedOutputActive();
    return out;
}

} // namespace pictavo::term
