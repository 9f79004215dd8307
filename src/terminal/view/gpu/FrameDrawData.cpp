#include "terminal/view/gpu/FrameDrawData.h"

namespace pictavo::term {

namespace {

template <typename T> void add(std::vector<T> &to, const std::vector<T> &from) {
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

void FrameDrawData::append(const RowDrawData &row) {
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

} // namespace pictavo::term
