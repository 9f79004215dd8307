#pragma once

#include <cstdint>
#include <optional>

namespace pictavo::term {

// The lines of the active buffer (ring indices) that the next GPU frame builds again from their
// cells, whatever their row keys say. A row key changes with the line's content; the picture of
// a row can change without it (the link under the pointer underlined, the highlight mode
// changed, a full redraw asked for), and only the damage each display update takes from the
// render mailbox tells of those rows. Set by display updates, widened by each one until a frame
// takes it. Read and written under the host lock.
class GpuDirtyRange {
public:
    // First and last line, inclusive.
    struct Lines {
        std::int64_t first = 0;
        std::int64_t last = 0;
        bool operator==(const Lines &) const = default;
    };

    // Damaged viewport rows `start`…`end` of a screen of `rows` rows whose top line is `yDisp`,
    // in a ring of `lineCount` lines. A range outside the screen (a full invalidation reports
    // `end` = `rows`) stands for every visible line. None when the ring is empty.
    static std::optional<Lines> ofDamage(std::int64_t start, std::int64_t end, std::int64_t rows,
                                         std::int64_t yDisp, std::int64_t lineCount);

    // Adds `lines` to what the next frame builds again.
    void add(std::optional<Lines> lines);
    // What the next frame builds again; cleared by `take`.
    std::optional<Lines> pending() const { return lines_; }
    std::optional<Lines> take();

private:
    std::optional<Lines> lines_;
};

} // namespace pictavo::term
