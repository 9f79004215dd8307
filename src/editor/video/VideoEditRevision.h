#pragma once

#include <cstdint>

namespace pictavo {

// Whether a video edit has changed since it was loaded or last saved. The mark is a revision:
// the canvas's edit revision plus a counter of the changes video mode makes beside the canvas
// (audio lanes, trims, base settings). Undo depth would not do: the capped undo stack and its
// memory trim bring the depth back to an old value after real edits.
class VideoEditRevision {
public:
    // A change made beside the canvas.
    void bump() { ++own_; }
    // The edit as it stands is the clean one (after a load or a save).
    void markClean(std::int64_t canvasRevision) {
        cleanCanvas_ = canvasRevision;
        cleanOwn_ = own_;
    }
    bool hasUnsavedEdits(std::int64_t canvasRevision) const {
        return canvasRevision != cleanCanvas_ || own_ != cleanOwn_;
    }

private:
    std::uint64_t own_ = 0;
    std::int64_t cleanCanvas_ = 0;
    std::uint64_t cleanOwn_ = 0;
};

} // namespace pictavo
