#pragma once

#include <cstdint>
#include <optional>

namespace pictavo::term {

class Terminal;

// What the view does around the parse of one slice of program output: it batches scroll
// notifications into one report per slice, and keeps an active selection on its text when
// scrollback lines are trimmed under it. Called with the host lock held when parsing off the
// main thread.
class FeedSlice {
public:
    struct Outcome {
        // Lines trimmed from the scrollback during the slice, for an active selection to
        // follow; absent when none were or the buffer switched.
        std::optional<std::int64_t> trimmedLines;
        // The trimmed count went down (the buffer was cleared or reset): the selection no
        // longer means anything.
        bool clearSelection = false;
        // The viewport scrolled during the slice: one report, with the final `yDisp`.
        std::optional<std::int64_t> scrolledTo;
        bool synchronizedOutputActive = false;
    };

    // Notes where the slice starts and turns on scroll batching.
    explicit FeedSlice(Terminal &terminal);
    // Turns batching off and says what the slice changed.
    Outcome end(bool selectionActive);

private:
    Terminal &terminal_;
    std::int64_t startLinesTrimmed_ = 0;
    bool startOnAlternate_ = false;
};

} // namespace pictavo::term
