#pragma once

#include "terminal/support/Position.h"

#include <cstdint>
#include <string>

namespace pictavo::term {

// One match: the term (for a regular expression, the text that matched), the buffer cell where
// it starts and how many cells it covers, counted as if rows were laid end to end (a wide
// character counts two).
struct SearchResult {
    std::string term;
    std::int64_t col = 0;
    std::int64_t row = 0;
    std::int64_t size = 0;

    bool operator==(const SearchResult &) const = default;
};

// The range a search continues from, `start` not after `end`.
struct SearchSelection {
    Position start;
    Position end;

    bool operator==(const SearchSelection &) const = default;
};

} // namespace pictavo::term
