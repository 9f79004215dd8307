#pragma once

#include "terminal/core/TerminalOptions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pictavo::term {

// The byte budget a terminal keeps its pictures within: the option, clamped to 0...4 GiB.
inline std::int64_t imageBudgetLimit(const TerminalOptions &options) {
    constexpr std::int64_t most = 4294967296LL;
    return std::clamp<std::int64_t>(options.kittyImageCacheLimitBytes, 0, most);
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
