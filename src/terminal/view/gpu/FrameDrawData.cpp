/*
 * Gathers the draw data of a frame's rows and records what a framebuffer holds once they are
 * drawn. `layers` joins the rows that reach into a band, and `drawn` makes the record that
 * `damagedSpans` compares.
 */
#include "terminal/view/gpu/FrameDrawData.h"

namespace pictavo::term {

namespace {

template <typename T> void add(std::vector<T> &to, const std::vector<T> &from) {
    to.insert(to.end(), from.begin(), from.end());
}

// A list added to `RowDrawData` has to be added here as well, or its quads never reach the
// gathered layers; `spanOf` needs the same.
void append(RowDrawData &layers, const RowDrawData &row) {
    add(layers.backgroundCells, row.backgroundCells);
    add(layers.blockCells, row.blockCells);
    add(layers.glyphCellsGray, row.glyphCellsGray);
    add(layers.glyphCellsColor, row.glyphCellsColor);
    add(layers.decorationCells, row.decorationCells);
    add(layers.underImages, row.underImages);
    add(layers.placeholderImages, row.placeholderImages);
    add(layers.overImages, row.overImages);
    add(layers.otherImages, row.otherImages);
}

} // namespace

// Rows are taken whole, so the result can hold quads outside `band`. Row order is kept within each
// layer.
RowDrawData FrameDrawData::layers(PixelSpan band) const {
    RowDrawData out;
    for (const FrameRow &row : rows)
        if (row.span.intersects(band))
            append(out, *row.data);
    return out;
}

std::size_t FrameDrawData::glyphCount() const {
    std::size_t count = 0;
    for (const FrameRow &row : rows)
        count += row.data->glyphCellsGray.size() + row.data->glyphCellsColor.size();
    return count;
}

DrawnFrame FrameDrawData::drawn(QSize drawable) const {
    DrawnFrame out;
    out.valid = true;
    out.drawable = drawable;
    out.clearColor = clearColor;
    out.generation = generation;
    for (const FrameRow &row : rows)
        out.rows[row.viewportRow] = DrawnRow{row.serial, row.span};
    out.cursor = cursor;
    out.cursorSpan = spanOf(cursor);
    return out;
}

} // namespace pictavo::term
