/*
 * Keeps, by screen row, what each row was composed from, so that find() can hand back a row while
 * description and place both match; on a miss, reuse() frees the same slot for composing anew.
 */
#include "terminal/view/draw/KeptComposedRows.h"

namespace pictavo::term {

bool sameDrawing(const ViewLineInfo &a, const ViewLineInfo &b) {
    // A row with images is not even equal to itself, so find() never returns one.
    auto noImages = [](const ViewLineInfo &i) { return !i.images || i.images->empty(); };
    return noImages(a) && noImages(b) && a.segments == b.segments && a.boxItems == b.boxItems &&
           a.blockItems == b.blockItems && a.placeholders == b.placeholders;
}

KeptComposedRows::Row *KeptComposedRows::find(std::size_t index, const ViewLineInfo &info,
                                              const ComposedRowPlace &place) {
    if (index >= rows_.size())
        return nullptr;
    Row &row = rows_[index];
    if (!row.kept || !(row.place == place) || !sameDrawing(row.info, info))
        return nullptr;
    return &row;
}

KeptComposedRows::Row &KeptComposedRows::reuse(std::size_t index) {
    if (index >= rows_.size())
        rows_.resize(index + 1);
    Row &row = rows_[index];
    // Cleared first, so a composition abandoned halfway is not found later.
    row.kept = false;
    row.composed.end();
    return row;
}

void KeptComposedRows::clear() {
    rows_.clear();
}

} // namespace pictavo::term
