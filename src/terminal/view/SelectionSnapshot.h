#pragma once

#include "terminal/support/Position.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace pictavo::term {

// A selection as the drawing sees it: its two end points (start where the gesture began) and
// the terminal's column count when it was taken.
struct SelectionSnapshot {
    bool active = false;
    Position start;
    Position end;
    std::int64_t cols = 0;

    bool operator==(const SelectionSnapshot &) const = default;

    // The half-open range of columns selected on `row` when the row is drawn `cols` wide. The
    // later end point is excluded unless it lies in the terminal's last column.
    std::optional<std::pair<std::int64_t, std::int64_t>> columnsOn(std::int64_t row,
                                                                   std::int64_t cols) const;
};

} // namespace pictavo::term
