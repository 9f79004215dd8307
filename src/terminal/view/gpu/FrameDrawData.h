#pragma once

#include "terminal/view/gpu/CursorDrawData.h"
#include "terminal/view/gpu/FrameDamage.h"
#include "terminal/view/gpu/RowDrawData.h"

#include <QColor>
#include <cstdint>
#include <vector>

namespace pictavo::term {

// One row of a frame: its draw data (held by the row cache, valid until the next frame is
// built), the serial of that data and the pixel rows it draws on.
struct FrameRow {
    std::int64_t viewportRow = 0;
    const RowDrawData *data = nullptr;
    std::uint64_t serial = 0;
    PixelSpan span;
};

// One frame: its rows top to bottom, the caret drawn after them all, and the colour where no row
// draws. `generation` is the row cache's: row serials compare only within one generation.
struct FrameDrawData {
    std::vector<FrameRow> rows;
    CursorDrawData cursor;
    // What shows where no row draws; a translucent one makes the backgrounds replace, not blend.
    QColor clearColor;
    std::uint64_t generation = 0;

    // The rows that reach into `band` gathered layer by layer, so that each layer is one draw.
    RowDrawData layers(PixelSpan band) const;
    std::size_t glyphCount() const;
    // What a framebuffer holds once this frame is drawn into it at `drawable`.
    DrawnFrame drawn(QSize drawable) const;
};

} // namespace pictavo::term
