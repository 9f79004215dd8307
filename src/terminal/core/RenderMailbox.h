#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace pictavo::term {

// The dirty-row range a terminal shares with its host: screen rows changed since the host last
// took it, and the same range in scroll-invariant numbers. Used under the host lock.
struct RenderMailbox {
    static constexpr std::int64_t emptyStart = std::numeric_limits<std::int64_t>::max();

    std::int64_t refreshStart = emptyStart;
    std::int64_t refreshEnd = -1;
    std::int64_t scrollInvariantStart = emptyStart;
    std::int64_t scrollInvariantEnd = -1;
    // Asks the next taker for a full-screen repaint.
    bool fullInvalidate = false;

    bool isEmpty() const { return refreshStart == emptyStart && refreshEnd == -1; }

    void clear() {
        refreshStart = scrollInvariantStart = emptyStart;
        refreshEnd = scrollInvariantEnd = -1;
        fullInvalidate = false;
    }

    // (0, rows) after a full invalidation, none for an empty range, else the range; always
    // empties it.
    std::optional<std::pair<std::int64_t, std::int64_t>> take(std::int64_t rows) {
        std::optional<std::pair<std::int64_t, std::int64_t>> out;
        if (fullInvalidate)
            out = std::make_pair(std::int64_t(0), rows);
        else if (!isEmpty())
            out = std::make_pair(refreshStart, refreshEnd);
        clear();
        return out;
    }
};

} // namespace pictavo::term
