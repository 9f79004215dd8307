#pragma once

namespace pictavo::term {

// How a term is matched. Absent options mean plain text, case-insensitive, any boundaries.
struct SearchOptions {
    bool caseSensitive = false;
    bool regex = false;
    // A match must be bounded by non-word characters (space and ASCII punctuation except "_").
    bool wholeWord = false;

    bool operator==(const SearchOptions &) const = default;
};

} // namespace pictavo::term
