/*
 * Finds the horizontal pixel bands in which two frames for the same framebuffer differ. `spanOf`
 * reduces the quads of a row or caret to the pixel rows they reach; `damagedSpans` collects the
 * old and new spans of whatever changed, then clips, sorts, merges and limits them. Rows are
 * compared by serial alone, while carets, which carry none, are compared by their quads.
 */
#include "terminal/view/gpu/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace pictavo::term {

namespace {

// The lowest and highest y any quad reaches.
struct Reach {
    // Starting with `low` above `high` marks a reach without quads, which `wholeRows` turns into
    // an empty span.
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();

    void add(const float position[2], const float size[2]) {
        low = std::min(low, position[1]);
        high = std::max(high, position[1] + size[1]);
    }
    template <typename Cell> void add(const std::vector<Cell> &cells) {
        for (const Cell &c : cells)
            add(c.position, c.size);
    }
    void add(const std::vector<ImageQuad> &quads) {
        for (const ImageQuad &q : quads)
            add(q.cell.position, q.cell.size);
    }
};

// Whole pixel rows around [low, high), one more on each side for rounding at the edges.
PixelSpan wholeRows(const Reach &reach) {
    if (!(reach.low < reach.high))
        return {};
    // A reach of [10.2, 20.5) becomes [9, 22). The result may leave the drawable; `damagedSpans`
    // clips it.
    return {int(std::floor(reach.low)) - 1, int(std::ceil(reach.high)) + 1};
}

template <typename Cell> bool sameCells(const std::vector<Cell> &a, const std::vector<Cell> &b) {
    // The empty check keeps a null `data()` away from `memcmp`. Bytes are compared, so 0.0 and
    // -0.0 count as different, which costs only a redraw.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Cell)) == 0);
}

} // namespace

PixelSpan PixelSpan::united(const PixelSpan &o) const {
    // An empty span must not lend its bounds: {0, 0} united with {50, 60} stays {50, 60} and does
    // not become {0, 60}.
    if (empty())
        return o;
    if (o.empty())
        return *this;
    return {std::min(low, o.low), std::max(high, o.high)};
}

PixelSpan spanOf(const RowDrawData &data) {
    Reach reach;
    reach.add(data.backgroundCells);
    reach.add(data.blockCells);
    reach.add(data.glyphCellsGray);
    reach.add(data.glyphCellsColor);
    reach.add(data.decorationCells);
    reach.add(data.underImages);
    reach.add(data.placeholderImages);
    reach.add(data.overImages);
    reach.add(data.otherImages);
    return wholeRows(reach);
}

PixelSpan spanOf(const CursorDrawData &cursor) {
    Reach reach;
    reach.add(cursor.shape);
    reach.add(cursor.glyphsGray);
    reach.add(cursor.glyphsColor);
    return wholeRows(reach);
}

bool sameCursor(const CursorDrawData &a, const CursorDrawData &b) {
    return sameCells(a.shape, b.shape) && sameCells(a.glyphsGray, b.glyphsGray) &&
           sameCells(a.glyphsColor, b.glyphsColor);
}

std::vector<PixelSpan> damagedSpans(const DrawnFrame &before, const DrawnFrame &after,
                                    std::size_t maxBands) {
    const PixelSpan whole{0, after.drawable.height()};
    if (!before.valid || before.drawable != after.drawable ||
        before.clearColor != after.clearColor || before.generation != after.generation)
        return {whole};
    std::vector<PixelSpan> spans;
    // A row that changed, appeared or went: where it was and where it is now.
    auto b = before.rows.begin(), a = after.rows.begin();
    // Both maps are ordered by viewport row, so one walk in step pairs them: rows 1 and 2 before,
    // 2 and 3 after, give 1 as gone, 2 as compared and 3 as new.
    while (b != before.rows.end() || a != after.rows.end()) {
        if (a == after.rows.end() || (b != before.rows.end() && b->first < a->first)) {
            spans.push_back(b->second.span);
            ++b;
        } else if (b == before.rows.end() || a->first < b->first) {
            spans.push_back(a->second.span);
            ++a;
        } else {
            if (a->second.serial != b->second.serial)
                spans.push_back(b->second.span.united(a->second.span));
            ++a;
            ++b;
        }
    }
    if (!sameCursor(before.cursor, after.cursor)) {
        // The old place has to lose the caret and the new one gain it. A hidden caret's span is
        // empty and is dropped below.
        spans.push_back(before.cursorSpan);
        spans.push_back(after.cursorSpan);
    }
    // Clipped to the drawable, sorted and merged where they touch.
    std::vector<PixelSpan> merged;
    for (PixelSpan &s : spans)
        s = {std::max(s.low, whole.low), std::min(s.high, whole.high)};
    // Done after clipping, since a span wholly outside the drawable only becomes empty there.
    spans.erase(
        std::remove_if(spans.begin(), spans.end(), [](const PixelSpan &s) { return s.empty(); }),
        spans.end());
    std::sort(spans.begin(), spans.end(),
              [](const PixelSpan &x, const PixelSpan &y) { return x.low < y.low; });
    for (const PixelSpan &s : spans) {
        // Relies on the sort by `low`. Touching spans join, [0, 10) and [10, 20) into [0, 20), and
        // the maximum keeps an enclosed [5, 8) from shortening [0, 10).
        if (!merged.empty() && s.low <= merged.back().high)
            merged.back().high = std::max(merged.back().high, s.high);
        else
            merged.push_back(s);
    }
    // Too many bands: the two closest ones become one, until few enough remain.
    while (merged.size() > std::max<std::size_t>(maxBands, 1)) {
        // Closing the smallest gap adds the fewest rows at each step: [0, 10), [12, 20) and [50,
        // 60) with a limit of 2 become [0, 20) and [50, 60). The limit is at least 1, so a
        // following band always exists here.
        std::size_t closest = 0;
        for (std::size_t i = 1; i + 1 < merged.size(); ++i)
            if (merged[i + 1].low - merged[i].high < merged[closest + 1].low - merged[closest].high)
                closest = i;
        merged[closest].high = merged[closest + 1].high;
        merged.erase(merged.begin() + std::ptrdiff_t(closest) + 1);
    }
    return merged;
}

} // namespace pictavo::term
