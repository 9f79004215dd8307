#pragma once

#include "document/MeshSpec.h"

#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

// The mesh picker's own undo and redo. A push records the state before a change: at most
// `limit` entries, an entry only when it differs from the last one, and a run of coalescing
// pushes (colour and sharpness changes) leaves one entry per 0.8 s. Every push that is not
// coalesced away empties the redo stack. The clock (seconds) is injected for tests.
class MeshUndoHistory {
public:
    static constexpr std::size_t limit = 60;
    static constexpr double coalesceSeconds = 0.8;

    explicit MeshUndoHistory(std::function<double()> clock);

    void push(const MeshSpec &current, bool coalesce);
    // The state to apply, with `current` moved to the other stack; none (and nothing changes)
    // when there is nothing to undo or redo.
    std::optional<MeshSpec> undo(const MeshSpec &current);
    std::optional<MeshSpec> redo(const MeshSpec &current);

    const std::vector<MeshSpec> &undoStack() const { return undo_; }
    const std::vector<MeshSpec> &redoStack() const { return redo_; }

private:
    std::function<double()> clock_;
    std::vector<MeshSpec> undo_;
    std::vector<MeshSpec> redo_;
    std::optional<double> lastPushAt_;
};

} // namespace pictavo
