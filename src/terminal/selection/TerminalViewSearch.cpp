/*
 * Ties the search to what the view shows: the current selection sets where a search continues, and
 * the match found becomes the new selection and is scrolled to if asked. Searches and match counts
 * run through the host lock hook when there is one.
 */
#include "terminal/selection/TerminalViewSearch.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/selection/SearchService.h"
#include "terminal/selection/SelectionService.h"

#include <algorithm>

namespace pictavo::term {

TerminalViewSearch::TerminalViewSearch(Terminal &terminal, SearchService *search,
                                       SelectionService *selection, Hooks hooks)
    : terminal_(terminal), search_(search), selection_(selection), hooks_(std::move(hooks)) {}

// The hook must finish the work before it returns, since callers pass lambdas that fill their
// locals by reference and read them right after.
void TerminalViewSearch::locked(const std::function<void()> &work) {
    if (hooks_.withHostLock)
        hooks_.withHostLock(work);
    else
        work();
}

bool TerminalViewSearch::find(const std::string &term, const SearchOptions &options,
                              bool scrollToResult, bool forward) {
    if (!search_ || !selection_)
        return false;
    // A selection made by hand is where the search continues.
    if (selection_->active()) {
        // A selection dragged upwards has its ends reversed, and SearchSelection needs `start` not
        // after `end`.
        const auto [first, last] = selection_->ordered();
        search_->lastSelection = SearchSelection{first, last};
    } else {
        search_->lastSelection.reset();
    }
    std::optional<SearchResult> result;
    locked([&] {
        result = forward ? search_->findNext(term, options) : search_->findPrevious(term, options);
    });
    if (!result) {
        selection_->selectNone();
        return false;
    }
    const auto [start, end] = search_->selectionRange(*result);
    selection_->setSelection(start, end);
    if (scrollToResult)
        scrollToReveal(result->row);
    return true;
}

bool TerminalViewSearch::findNext(const std::string &term, const SearchOptions &options,
                                  bool scrollToResult) {
    return find(term, options, scrollToResult, true);
}

bool TerminalViewSearch::findPrevious(const std::string &term, const SearchOptions &options,
                                      bool scrollToResult) {
    return find(term, options, scrollToResult, false);
}

void TerminalViewSearch::clearSearch() {
    if (search_)
        search_->reset();
    if (selection_)
        selection_->selectNone();
}

std::pair<std::int64_t, std::int64_t>
TerminalViewSearch::searchMatchSummary(const std::string &term, const SearchOptions &options,
                                       std::int64_t limit) {
    if (!search_)
        return {0, 0};
    std::vector<SearchResult> all;
    locked([&] { all = search_->findAll(term, options, limit); });
    std::int64_t index = 0;
    // The index counts from 1, so the third of 12 matches gives {3, 12}. It stays 0 when there is
    // no last match or the list does not hold it, for example because the limit cut it off. Only
    // the starting cell is compared.
    if (const auto &current = search_->lastResult) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const SearchResult &r) {
            return r.row == current->row && r.col == current->col;
        });
        if (it != all.end())
            index = std::int64_t(it - all.begin()) + 1;
    }
    return {index, std::int64_t(all.size())};
}

void TerminalViewSearch::scrollToReveal(std::int64_t row) {
    const Buffer &buffer = terminal_.activeBuffer();
    const std::int64_t rows = buffer.rows();
    if (terminal_.isCurrentBufferAlternate() || rows <= 0)
        return;
    // A row already on display causes no scrolling.
    if (row >= buffer.yDisp() && row <= buffer.yDisp() + rows - 1)
        return;
    // Puts the row near the middle, within the scroll range. With 24 rows and 1000 lines, row 500
    // gives top 488, row 995 is held at 976 and row 5 at 0.
    const std::int64_t top = std::min(std::max<std::int64_t>(buffer.lines().count() - rows, 0),
                                      std::max<std::int64_t>(row - rows / 2, 0));
    if (hooks_.scrollTo)
        hooks_.scrollTo(top);
}

} // namespace pictavo::term
