#pragma once

#include "terminal/core/RenderSnapshot.h"

#include <QRegion>
#include <QSizeF>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo::term {

// What the view last painted in one screen row, the row a key's echo lands in: the cells column
// by column, so the row's next change repaints and flushes the columns that differ instead of
// the whole row. A column painted only in part with other cells, or never painted since the
// row was taken up, counts as changed until a paint covers it whole.
class PaintedRowCells {
public:
    // Inclusive columns; `first > last` when nothing changed.
    struct Columns {
        std::int64_t first = 0;
        std::int64_t last = -1;
        bool empty() const { return first > last; }
    };

    // The columns of screen row `row` whose `cells` (the row now) differ from what was painted.
    // Another row, or a row of another width, is taken up instead of the one kept: all of its
    // columns have changed.
    Columns changed(std::int64_t row, const std::vector<RenderCell> &cells);

    // The row kept, if any: a paint reports what it drew there through `painted`.
    std::optional<std::int64_t> row() const { return row_; }

    // A paint of `region` (view points) drew the kept row from `cells`, with cells of size
    // `cell`. Columns it covered whole now show those cells; a column covered in part shows a
    // mix and is known only if its cell did not change.
    void painted(const QRegion &region, QSizeF cell, const std::vector<RenderCell> &cells);

    // The picture no longer follows the cells (scrolled into the history, another kind of row).
    void forget();

private:
    std::optional<std::int64_t> row_;
    std::vector<RenderCell> cells_;
    std::vector<char> known_; // per column: cells_ holds what the screen shows
};

} // namespace pictavo::term
