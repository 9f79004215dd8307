#include "terminal/view/FeedSlice.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"

namespace pictavo::term {

FeedSlice::FeedSlice(Terminal &terminal)
    : terminal_(terminal), startLinesTrimmed_(terminal.buffer->totalLinesTrimmed()),
      startOnAlternate_(terminal.isCurrentBufferAlternate()) {
    terminal_.scrollNotificationBatching = true;
}

FeedSlice::Outcome FeedSlice::end(bool selectionActive) {
    Outcome out;
    if (selectionActive && terminal_.isCurrentBufferAlternate() == startOnAlternate_) {
        const std::int64_t d = terminal_.buffer->totalLinesTrimmed() - startLinesTrimmed_;
        if (d > 0)
            out.trimmedLines = d;
        else if (d < 0)
            out.clearSelection = true;
    }
    terminal_.scrollNotificationBatching = false;
    if (terminal_.takeScrollNotificationPending())
        out.scrolledTo = terminal_.buffer->yDisp();
    out.synchronizedOutputActive = terminal_.isSynchronizedOutputActive();
    return out;
}

} // namespace pictavo::term
