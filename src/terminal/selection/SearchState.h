#pragma once

#include "terminal/selection/SearchOptions.h"

#include <optional>
#include <string>

namespace pictavo::term {

// The term and options of the last find next or previous: the same term again continues after
// the last match, a changed one searches again from the start of the current match.
struct SearchState {
    std::optional<std::string> cachedSearchTerm;
    std::optional<SearchOptions> lastSearchOptions;
};

} // namespace pictavo::term
