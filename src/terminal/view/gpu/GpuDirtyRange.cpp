/*
 * Turns damaged viewport rows into ring lines and gathers them into one range until a frame takes
 * it.
 */
#include "terminal/view/gpu/GpuDirtyRange.h"

#include <algorithm>
#include <utility>

namespace pictavo::term {

std::optional<GpuDirtyRange::Lines> GpuDirtyRange::ofDamage(std::int64_t start, std::int64_t end,
                                                            std::int64_t rows, std::int64_t yDisp,
                                                            std::int64_t lineCount) {
    if (lineCount <= 0)
        return std::nullopt;
    if (0 <= start && start <= end && end < rows) {
        const std::int64_t first = std::min(yDisp + start, lineCount - 1);
        const std::int64_t last = std::max<std::int64_t>(std::min(yDisp + end, lineCount - 1), 0);
        if (first <= last)
            return Lines{std::max<std::int64_t>(first, 0), last};
    }
    const std::int64_t last = std::min(yDisp + rows - 1, lineCount - 1);
    if (yDisp > last)
        return std::nullopt;
    return Lines{yDisp, last};
}

void GpuDirtyRange::add(std::optional<Lines> lines) {
    if (!lines)
        return;
    if (!lines_) {
        lines_ = lines;
        return;
    }
    // One range has to cover both, gap included: 3–4 and 10–12 become 3–12.
    lines_->first = std::min(lines_->first, lines->first);
    lines_->last = std::max(lines_->last, lines->last);
}

std::optional<GpuDirtyRange::Lines> GpuDirtyRange::take() {
    return std::exchange(lines_, std::nullopt);
}

} // namespace pictavo::term
