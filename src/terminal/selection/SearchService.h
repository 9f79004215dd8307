#pragma once

#include "terminal/selection/SearchEngine.h"
#include "terminal/selection/SearchLineCache.h"
#include "terminal/selection/SearchState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pictavo::term {

class Terminal;

// The stateful front of the terminal's search: remembers the last term, options, match and
// match range, so that find next and previous step from match to match and wrap around, and
// lists all matches for a count. Reads the terminal's buffer: callers hold the host lock.
class SearchService {
public:
    explicit SearchService(Terminal &terminal,
                           SearchLineCache::Clock clock = SearchLineCache::wallClock);

    Terminal &terminal;
    SearchState state;
    SearchLineCache lineCache;
    SearchEngine engine;
    // The range of the last match, or the range a caller sets before a search.
    std::optional<SearchSelection> lastSelection;
    std::optional<SearchResult> lastResult;

    std::optional<SearchResult> findNext(const std::string &term, const SearchOptions &options);
    std::optional<SearchResult> findPrevious(const std::string &term, const SearchOptions &options);
    // Every match from the top, in order and without overlaps, at most `limit`. Leaves the
    // state and the last match alone.
    std::vector<SearchResult> findAll(const std::string &term, const SearchOptions &options,
                                      std::int64_t limit);
    void reset();

    // The cells a match covers: its first cell and the cell after its last, through rows laid
    // end to end (a match ending at the right edge ends at column 0 of the next row).
    std::pair<Position, Position> selectionRange(const SearchResult &result) const;
    SearchSelection selection(const SearchResult &result) const;

private:
    template <typename Find>
    std::optional<SearchResult> step(const std::string &term, const SearchOptions &options,
                                     Find &&find);
};

} // namespace pictavo::term
