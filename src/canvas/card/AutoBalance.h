#pragma once

#include "canvas/layout/ContentDetect.h"

#include <QSizeF>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace pictavo {

class CanvasDocument;
class CardImages;
struct CanvasViewState;

// Runs content detection for the card's auto balance off the main thread. Before a draw the
// owner calls `update()`: when auto balance is on and no balanced rectangle is known for the
// picture the card shows (the capture, or the current video frame), one detection of that
// picture starts in the background, and the card meanwhile draws with what it has (the whole
// capture). The result is applied on the main thread through the event loop: the rectangle into
// the document, the background estimate into the card's images, then `onApplied` runs. A result
// for a picture that is no longer the one shown, or one overtaken by `invalidate()`, is dropped
// and the current picture's detection starts instead. Main thread only; the object must outlive
// no document it was given (the owner destroys it first), and a result arriving after it is gone
// is dropped.
class AutoBalance {
public:
    AutoBalance(CanvasDocument &doc, const CanvasViewState &view, CardImages &images);
    ~AutoBalance();
    AutoBalance(const AutoBalance &) = delete;
    AutoBalance &operator=(const AutoBalance &) = delete;

    // Starts a detection when one is needed; true when one started. A result already known for
    // the shown picture (after a cache drop) is applied at once instead.
    bool update();
    // Forgets what is known and drops any detection under way (the picture changed in place).
    void invalidate();

    bool running() const { return bool(running_); }
    // Whether the last applied result's content touches an edge of a busy or transparent
    // border (the framing inspector warns about it).
    bool clipped() const { return clipped_; }
    // Detections started and results dropped as stale, for the tests and the diagnostics.
    int started() const { return started_; }
    int dropped() const { return dropped_; }

    std::function<void()> onApplied; // redraw and re-layout

private:
    // What a detection depends on: the analysed picture, its point size, and the epoch.
    struct Key {
        std::int64_t picture = 0;
        QSizeF pointSize;
        std::uint64_t epoch = 0;
        bool operator==(const Key &) const = default;
    };
    Key currentKey() const;
    void finished(const Key &key, const ContentDetect::Balance &result);
    void apply(const ContentDetect::Balance &result);

    CanvasDocument &doc_;
    const CanvasViewState &view_;
    CardImages &images_;
    std::shared_ptr<AutoBalance *> self_; // results find the object through it while it lives
    std::uint64_t epoch_ = 0;
    std::optional<Key> running_;
    std::optional<std::pair<Key, ContentDetect::Balance>> known_;
    bool clipped_ = false;
    int started_ = 0;
    int dropped_ = 0;
};

} // namespace pictavo
