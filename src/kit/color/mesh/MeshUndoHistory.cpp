/*
 * Keeps whole mesh states on two stacks; undo and redo are the same exchange with the stacks
 * swapped, taking the newest state from one and leaving the current on the other.
 */
#include "kit/color/mesh/MeshUndoHistory.h"

namespace pictavo {

namespace {
std::optional<MeshSpec> move(std::vector<MeshSpec> &from, std::vector<MeshSpec> &to,
                             const MeshSpec &current) {
    if (from.empty())
        return std::nullopt;
    MeshSpec taken = std::move(from.back());
    from.pop_back();
    to.push_back(current);
    return taken;
}
} // namespace

MeshUndoHistory::MeshUndoHistory(std::function<double()> clock) : clock_(std::move(clock)) {}

void MeshUndoHistory::push(const MeshSpec &current, bool coalesce) {
    const double now = clock_();
    // Time counts from the last push that got through: after one at 10.0 s, a coalescing push at
    // 10.5 is dropped and one at 10.9 recorded.
    if (coalesce && lastPushAt_ && now - *lastPushAt_ < coalesceSeconds)
        return;
    lastPushAt_ = now;
    if (undo_.empty() || !(undo_.back() == current)) {
        undo_.push_back(current);
        if (undo_.size() > limit)
            undo_.erase(undo_.begin());
    }
    redo_.clear();
}

std::optional<MeshSpec> MeshUndoHistory::undo(const MeshSpec &current) {
    return move(undo_, redo_, current);
}

std::optional<MeshSpec> MeshUndoHistory::redo(const MeshSpec &current) {
    return move(redo_, undo_, current);
}

} // namespace pictavo
