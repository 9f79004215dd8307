#pragma once

#include "terminal/view/gpu/CursorDrawData.h"
#include "terminal/view/gpu/RowDrawData.h"

#include <QColor>

namespace pictavo::term {

// One frame's rows gathered layer by layer, so that each layer is one draw, and the caret drawn
// after them all.
struct FrameDrawData {
    RowDrawData layers;
    CursorDrawData cursor;
    // What shows where no row draws; a translucent one makes the backgrounds replace, not blend.
    QColor clearColor;

    void append(const RowDrawData &row);
    std::size_t glyphCount() const {
        return layers.glyphCellsGray.size() + layers.glyphCellsColor.size();
    }
};

} // namespace pictavo::term
