/*
 * Compares a row's new cells with those last painted to find the columns to repaint. `changed`
 * chooses the row to follow, and `painted` then records what reached the screen. Between paints
 * `changed` does not store differing cells of the same row, so it reports them again until a paint
 * covers them.
 */
#include "terminal/view/widget/PaintedRowCells.h"

#include <algorithm>
#include <cmath>

namespace pictavo::term {

PaintedRowCells::Columns PaintedRowCells::changed(std::int64_t row,
                                                  const std::vector<RenderCell> &cells) {
    const auto cols = std::int64_t(cells.size());
    if (row_ != row || cells_.size() != cells.size()) {
        row_ = row;
        cells_ = cells;
        // The cells are stored but not yet on screen, so each column stays unknown until painted.
        known_.assign(cells.size(), 0);
        return {0, cols - 1};
    }
    // Starts out empty and grows to one span, including unchanged columns in between: changes in 2
    // and 7 give 2 to 7.
    Columns span{cols, -1};
    bool cluster = false;
    for (std::int64_t c = 0; c < cols; ++c) {
        const auto i = std::size_t(c);
        if (known_[i] && cells_[i] == cells[i])
            continue;
        span.first = std::min(span.first, c);
        span.last = c;
        // The old cell counts as well, since replacing a cluster by a plain character can also
        // move what follows.
        cluster = cluster || cells_[i].character.size() > 1 || cells[i].character.size() > 1;
    }
    // A character of several code points (combining marks) may be drawn as several glyphs, and
    // a run's glyphs are placed one after another: the cells after it in its run move too.
    if (cluster)
        span.last = cols - 1;
    return span;
}

void PaintedRowCells::painted(const QRegion &region, QSizeF cell, const std::vector<RenderCell> &cells) {
    if (!row_ || cell.width() <= 0 || cell.height() <= 0)
        return;
    if (cells.size() != cells_.size()) {
        forget();
        return;
    }
    const auto cols = std::int64_t(cells.size());
    const double top = double(*row_) * cell.height(), bottom = top + cell.height();
    for (const QRect &r : region) {
        // QRect's bottom and right are the last pixels inside it, hence the + 1 for the outer
        // edge.
        if (r.top() >= bottom || r.bottom() + 1 <= top)
            continue;
        const bool tall = r.top() <= top && r.bottom() + 1 >= bottom;
        // Columns the rectangle touches, and those it covers whole.
        const auto touchFirst = std::max<std::int64_t>(0, std::int64_t(r.left() / cell.width()));
        const auto touchLast = std::min<std::int64_t>(
            cols - 1, std::int64_t(std::ceil((r.right() + 1) / cell.width())) - 1);
        // With cells 10 wide, a rectangle over pixels 5 to 24 touches columns 0 to 2 but covers
        // only column 1 whole. Each rectangle is judged alone, so two halves do not add up to a
        // whole column.
        for (std::int64_t c = touchFirst; c <= touchLast; ++c) {
            const auto i = std::size_t(c);
            const bool whole = tall && r.left() <= double(c) * cell.width() &&
                               r.right() + 1 >= double(c + 1) * cell.width();
            if (whole) {
                cells_[i] = cells[i];
                known_[i] = 1;
            } else if (!(cells_[i] == cells[i])) {
                // If the cell is unchanged, a partial paint leaves the flag as it was.
                known_[i] = 0;
            }
        }
    }
}

void PaintedRowCells::forget() {
    row_.reset();
    cells_.clear();
    known_.clear();
}

} // namespace pictavo::term
