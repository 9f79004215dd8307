/*
 * Steps from match to match through the terminal's buffer, lists all matches, and turns a match
 * into a range of cells. Forward and backward steps share one routine that hands the engine the
 * term and range left by the previous step, then stores the new ones, so each step builds on the
 * last. Listing all matches bypasses that memory and shares only the line cache and the engine
 * with it.
 */
#include "terminal/selection/SearchService.h"

#include "terminal/core/Terminal.h"

#include <algorithm>

namespace pictavo::term {

SearchService::SearchService(Terminal &terminal, SearchLineCache::Clock clock)
    : terminal(terminal), lineCache(terminal, std::move(clock)), engine(terminal, lineCache) {}

std::pair<Position, Position> SearchService::selectionRange(const SearchResult &result) const {
    const Position start{result.col, result.row};
    if (result.size <= 0)
        return {start, start};
    const std::int64_t w = std::max<std::int64_t>(terminal.cols(), 1);
    // With 80 columns, a match of 2 cells at column 78 of row 2 gives 160 + 78 + 2 = 240, which is
    // column 0 of row 3.
    const std::int64_t i = result.row * w + result.col + result.size;
    return {start, Position{i % w, i / w}};
}

SearchSelection SearchService::selection(const SearchResult &result) const {
    const auto [start, end] = selectionRange(result);
    return {start, end};
}

template <typename Find>
std::optional<SearchResult> SearchService::step(const std::string &term,
                                                const SearchOptions &options, Find &&find) {
    if (term.empty()) {
        lastResult.reset();
        lastSelection.reset();
        state.cachedSearchTerm.reset();
        state.lastSearchOptions.reset();
        return std::nullopt;
    }
    state.lastSearchOptions = options;
    // The engine compares against the previous term and range, so both are replaced only after it
    // returns.
    auto result = find(term, options, state.cachedSearchTerm, lastSelection);
    state.cachedSearchTerm = term;
    lastResult = result;
    // A miss also clears the range, so the next step has no old match to continue from.
    if (result)
        lastSelection = selection(*result);
    else
        lastSelection.reset();
    return result;
}

std::optional<SearchResult> SearchService::findNext(const std::string &term,
                                                    const SearchOptions &options) {
    return step(term, options,
                [this](auto &&...args) { return engine.findNextWithSelection(args...); });
}

std::optional<SearchResult> SearchService::findPrevious(const std::string &term,
                                                        const SearchOptions &options) {
    return step(term, options,
                [this](auto &&...args) { return engine.findPreviousWithSelection(args...); });
}

std::vector<SearchResult> SearchService::findAll(const std::string &term,
                                                 const SearchOptions &options, std::int64_t limit) {
    std::vector<SearchResult> all;
    if (term.empty())
        return all;
    lineCache.initLinesCache();
    if (!options.regex) {
        // Line by line, each from the end of its last match: a match's end is a cell edge, where
        // a search from the cell after it starts too. A span of rows at a time (on several
        // threads), so that a limit reached early leaves the rest unread.
        const std::int64_t count = terminal.activeBuffer().lines().count();
        const std::int64_t span = 16 * SearchLineCache::fillRowsPerThread;
        // Each span covers 65536 rows and gets only what is left of the limit: with a limit of
        // 1000 and 400 found so far, the next may add 600.
        for (std::int64_t row = 0; row < count && std::int64_t(all.size()) < limit; row += span) {
            auto found = engine.findAllPlain(term, options, row, std::min(count, row + span),
                                             limit - std::int64_t(all.size()));
            all.insert(all.end(), std::make_move_iterator(found.begin()),
                       std::make_move_iterator(found.end()));
        }
        return all;
    }
    auto current = engine.find(term, 0, 0, options);
    const std::int64_t w = std::max<std::int64_t>(terminal.cols(), 1);
    while (current && std::int64_t(all.size()) < limit) {
        all.push_back(*current);
        // An empty match counts as one cell here, so the search still moves on: size 0 at column 5
        // continues from column 6.
        const std::int64_t i =
            current->row * w + current->col + std::max<std::int64_t>(current->size, 1);
        auto next = engine.find(term, i / w, i % w, options);
        // Getting the same cell back means no progress, and going on would add that match again.
        if (next && next->row == current->row && next->col == current->col)
            break;
        current = std::move(next);
    }
    return all;
}

void SearchService::reset() {
    lineCache.reset();
    state.cachedSearchTerm.reset();
    state.lastSearchOptions.reset();
    lastResult.reset();
    lastSelection.reset();
}

} // namespace pictavo::term
