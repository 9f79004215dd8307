#pragma once

#include "terminal/selection/SearchOptions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace pictavo::term {

class SearchService;
class SelectionService;
class Terminal;

// The find operations of a terminal view, as the widget wires them: a found match becomes the
// selection and is scrolled into view. The view owns the services; until it has made them the
// operations do nothing. Searching runs under the host lock, the selection changes after it.
class TerminalViewSearch {
public:
    struct Hooks {
        // Runs the work holding the terminal host's lock (taken only when not held already).
        std::function<void(const std::function<void()> &)> withHostLock;
        // Scrolls the view so that this buffer row is the top one, telling accessibility.
        std::function<void(std::int64_t topRow)> scrollTo;
    };

    TerminalViewSearch(Terminal &terminal, SearchService *search, SelectionService *selection,
                       Hooks hooks);

    bool findNext(const std::string &term, const SearchOptions &options, bool scrollToResult);
    bool findPrevious(const std::string &term, const SearchOptions &options, bool scrollToResult);
    void clearSearch();
    // The 1-based number of the current match among all (0 when it is not among the first
    // `limit`) and how many there are, at most `limit`.
    std::pair<std::int64_t, std::int64_t>
    searchMatchSummary(const std::string &term, const SearchOptions &options, std::int64_t limit);
    // Brings a buffer row on screen, into the middle where the buffer allows.
    void scrollToReveal(std::int64_t row);

private:
    bool find(const std::string &term, const SearchOptions &options, bool scrollToResult,
              bool forward);
    void locked(const std::function<void()> &work);

    Terminal &terminal_;
    SearchService *search_;
    SelectionService *selection_;
    Hooks hooks_;
};

} // namespace pictavo::term
