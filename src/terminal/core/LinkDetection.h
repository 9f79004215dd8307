#pragma once

#include "terminal/support/Position.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pictavo::term {

// Where a link is looked up: a row of the buffer (scrollback included) or of the visible screen.
struct LinkLookupLocation {
    enum class Kind : std::uint8_t { buffer, screen };
    Kind kind = Kind::buffer;
    Position position;

    static LinkLookupLocation inBuffer(Position p) { return {Kind::buffer, p}; }
    static LinkLookupLocation onScreen(Position p) { return {Kind::screen, p}; }
};

enum class LinkLookupMode : std::uint8_t { explicitOnly, explicitAndImplicit };

// A half-open column range.
struct ColumnRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    bool operator==(const ColumnRange &) const = default;
};

struct LinkMatch {
    struct RowRange {
        std::int64_t row = 0;
        ColumnRange range;
        bool operator==(const RowRange &) const = default;
    };
    // The link target (explicit) or the matched text (implicit).
    std::string text;
    // The buffer row that was asked about, and the link's columns on it.
    std::int64_t row = 0;
    ColumnRange range;
    bool isExplicit = false;
    // Every buffer row the link touches, ascending.
    std::vector<RowRange> rowRanges;

    bool operator==(const LinkMatch &) const = default;
};

} // namespace pictavo::term
