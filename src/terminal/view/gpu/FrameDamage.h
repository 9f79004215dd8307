#pragma once

#include "terminal/view/gpu/CursorDrawData.h"
#include "terminal/view/gpu/RowDrawData.h"

#include <QColor>
#include <QSize>
#include <cstdint>
#include <map>
#include <vector>

namespace pictavo::term {

// Drawable pixel rows [low, high), counted from the bottom (y upwards, as the records are).
struct PixelSpan {
    int low = 0;
    int high = 0;

    bool empty() const { return high <= low; }
    bool intersects(const PixelSpan &o) const {
        return !empty() && !o.empty() && low < o.high && o.low < high;
    }
    PixelSpan united(const PixelSpan &o) const;
    bool operator==(const PixelSpan &) const = default;
};

// The pixel rows every quad of `data` touches (a glyph reaching into the next row included).
PixelSpan spanOf(const RowDrawData &data);
PixelSpan spanOf(const CursorDrawData &cursor);

// One row of a frame as drawn: `serial` names the draw data it was built into, new whenever the
// row is built again.
struct DrawnRow {
    std::uint64_t serial = 0;
    PixelSpan span;
};

// What one framebuffer that keeps its pixels between frames holds: the frame's clear colour and
// size, the generation of the row draw data it was drawn from, each row's draw data and the
// caret. Compared with the next frame to be drawn into the same framebuffer, it says which pixel
// rows differ.
struct DrawnFrame {
    bool valid = false;
    QSize drawable;
    QColor clearColor;
    std::uint64_t generation = 0;
    std::map<std::int64_t, DrawnRow> rows; // by viewport row
    CursorDrawData cursor;
    PixelSpan cursorSpan;
};

// The pixel rows to draw again to turn `before` into `after`, as at most `maxBands` disjoint
// spans in ascending order: empty when nothing changed. A full frame (one span over the whole
// drawable) when `before` is not valid or its size, clear colour or generation differ.
std::vector<PixelSpan> damagedSpans(const DrawnFrame &before, const DrawnFrame &after,
                                    std::size_t maxBands = 4);

bool sameCursor(const CursorDrawData &a, const CursorDrawData &b);

} // namespace pictavo::term
