/*
 * Clips a selection to one row, giving a half-open column range or nothing when no column of that
 * row is selected; `RowBuilder` uses it to colour cells.
 */
#include "terminal/view/SelectionSnapshot.h"

#include <algorithm>

namespace pictavo::term {

std::optional<std::pair<std::int64_t, std::int64_t>>
SelectionSnapshot::columnsOn(std::int64_t row, std::int64_t n) const {
    if (!active)
        return std::nullopt;
    // The end column is exclusive, except that an end on the last column includes it: with 80
    // columns, 75 to 79 gives 75 up to 80.
    auto bonus = [this](std::int64_t x) -> std::int64_t { return x == this->cols - 1 ? 1 : 0; };
    // Order the end points top to bottom; on one row, left to right.
    Position first = start;
    Position last = end;
    if (last.row < first.row || (last.row == first.row && last.col < first.col))
        std::swap(first, last);

    std::int64_t lower = 0;
    std::int64_t upper = 0;
    if (first.row == last.row) {
        if (row != first.row || first.col == last.col)
            return std::nullopt;
        lower = first.col;
        upper = last.col + bonus(last.col);
    } else if (row == first.row) {
        lower = first.col;
        upper = n;
    } else if (row > first.row && row < last.row) {
        lower = 0;
        upper = n;
    } else if (row == last.row) {
        lower = 0;
        upper = last.col + bonus(last.col);
    } else {
        return std::nullopt;
    }
    // `n` may be smaller than `cols`, so both bounds are cut to it; a selection ending at column 0
    // leaves its last row empty.
    lower = std::max<std::int64_t>(0, std::min(n, lower));
    upper = std::min(upper, n);
    if (lower >= upper)
        return std::nullopt;
    return std::pair{lower, upper};
}

} // namespace pictavo::term
