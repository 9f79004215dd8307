#pragma once

#include <cstdint>

namespace pictavo::term {

// A cell position: a column and a row (which origin the row counts from depends on the caller).
struct Position {
    std::int64_t col = 0;
    std::int64_t row = 0;

    constexpr bool operator==(const Position &) const = default;
};

} // namespace pictavo::term
