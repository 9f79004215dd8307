#pragma once

#include <cstdint>
#include <string>

namespace pictavo::term {

// A cell position: a column and a row (which origin the row counts from depends on the caller).
// Positions order row first, then column: reading order on the grid.
struct Position {
    enum class compareResult : std::uint8_t { before, after, equal };

    std::int64_t col = 0;
    std::int64_t row = 0;

    constexpr bool operator==(const Position &) const = default;

    // Where `a` stands relative to `b`.
    static constexpr compareResult compare(const Position &a, const Position &b) {
        if (a.row != b.row)
            return a.row < b.row ? compareResult::before : compareResult::after;
        if (a.col != b.col)
            return a.col < b.col ? compareResult::before : compareResult::after;
        return compareResult::equal;
    }
    constexpr bool isBefore(const Position &other) const {
        return compare(*this, other) == compareResult::before;
    }
    constexpr bool isAfter(const Position &other) const {
        return compare(*this, other) == compareResult::after;
    }

    std::string debugDescription() const {
        return "col=" + std::to_string(col) + " row=" + std::to_string(row);
    }
};

} // namespace pictavo::term
