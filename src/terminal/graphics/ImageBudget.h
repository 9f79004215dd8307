#pragma once

#include "terminal/core/TerminalOptions.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace pictavo::term {

// The most bytes of pictures one terminal keeps, whatever its options ask: a full screen's
// picture on a 4K display fits, and twenty terminals at the limit take some 640 MB.
inline constexpr std::int64_t pictureBudgetCeiling = 32LL << 20;

// The byte budget a terminal keeps all its pictures within (strips on its lines, graphics-protocol
// placements and stored images together): the option, clamped to 0...`pictureBudgetCeiling`.
inline std::int64_t imageBudgetLimit(const TerminalOptions &options) {
    return std::clamp<std::int64_t>(options.kittyImageCacheLimitBytes, 0, pictureBudgetCeiling);
}

// The age stamp of a picture made or used now, shared by every kind of picture so that the
// budget drops the oldest first across kinds: later calls give higher stamps.
inline std::uint64_t nextPictureStamp() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// One picture the budget may drop: its age stamp (higher is newer) and whether it is in use
// (shown, or referred to).
template <typename Key> struct BudgetCandidate {
    std::uint64_t stamp = 0;
    Key key{};
    bool inUse = false;
};

// Brings `total` within `limit`: pictures not in use go first, then (only when that was not
// enough) those in use; oldest first within each. `remove(key)` drops one and lowers `total`;
// removing stops as soon as the total fits.
template <typename Key, typename Remove>
void evictOldestOverBudget(std::vector<BudgetCandidate<Key>> candidates, const std::int64_t &total,
                           std::int64_t limit, Remove &&remove) {
    if (total <= limit)
        return;
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) {
        return a.inUse != b.inUse ? !a.inUse : a.stamp < b.stamp;
    });
    for (const auto &c : candidates) {
        if (total <= limit)
            return;
        remove(c.key);
    }
}

} // namespace pictavo::term
