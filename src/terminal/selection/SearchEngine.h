#pragma once

#include "terminal/selection/SearchLineCache.h"
#include "terminal/selection/SearchOptions.h"
#include "terminal/selection/SearchResult.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace pictavo::term {

class Terminal;

// Finds a term in the terminal's current buffer, scrollback included, one logical line at a
// time so that a match may run across a soft wrap. Plain text (case-sensitive or not), ICU
// regular expressions with a time limit, optionally whole words; forward or backward from a
// position, wrapping around for next and previous. Reports nothing: a term that cannot match,
// a pattern that does not compile and an empty match all give no result.
class SearchEngine {
public:
    // Regular-expression work per line is bounded (in ICU's steps, about milliseconds). A
    // pattern that runs out of time once finds nothing more until the term or the options
    // change, so that a backtracking pattern cannot hold the terminal for every line of a long
    // scrollback in turn.
    static constexpr std::int32_t regexTimeLimit = 50;
    // How many lines this thread has put to a regular expression so far: checks that a search
    // gives up once, apart from how busy the machine is, read it before and after.
    static std::uint64_t regexLinesOnThisThread();

    // Where a line search starts: the column may reach into the continuation rows of the
    // logical line that begins on `row`.
    struct SearchPosition {
        std::int64_t startCol = 0;
        std::int64_t startRow = 0;
    };

    SearchEngine(Terminal &terminal, SearchLineCache &lineCache);
    ~SearchEngine();

    Terminal &terminal;
    SearchLineCache &lineCache;
    // Space and ASCII punctuation except the underscore end a word.
    const std::unordered_set<char16_t> nonWordCharacters;

    // The first match at or after the position, to the end of the buffer without wrapping.
    std::optional<SearchResult> find(const std::string &term, std::int64_t startRow,
                                     std::int64_t startCol,
                                     const std::optional<SearchOptions> &searchOptions);
    std::optional<SearchResult>
    findNextWithSelection(const std::string &term,
                          const std::optional<SearchOptions> &searchOptions,
                          const std::optional<std::string> &cachedSearchTerm,
                          const std::optional<SearchSelection> &previousSelection);
    std::optional<SearchResult>
    findPreviousWithSelection(const std::string &term,
                              const std::optional<SearchOptions> &searchOptions,
                              const std::optional<std::string> &cachedSearchTerm,
                              const std::optional<SearchSelection> &previousSelection);

    // The matches of a plain (not regular-expression) term in the logical lines that begin on
    // the rows from `first` to before `end`, in order and without overlaps, at most `limit`:
    // what repeated `find` calls from each match's end give, without finding the line and the
    // column again. Many rows are searched on several threads.
    std::vector<SearchResult> findAllPlain(const std::string &term, const SearchOptions &options,
                                           std::int64_t first, std::int64_t end,
                                           std::int64_t limit);
    // One logical line; a backward search from a continuation row widens the position and lets
    // the caller move up.
    std::optional<SearchResult> findInLine(const std::string &term, SearchPosition &searchPosition,
                                           const std::optional<SearchOptions> &searchOptions,
                                           bool isReverseSearch);
    bool isWholeWord(std::int64_t searchIndex, std::u16string_view line,
                     std::int64_t termLength) const;
    // UTF-16 units of the logical line before column `cols` (which may reach into its
    // continuation rows).
    std::int64_t bufferColsToStringOffset(std::int64_t startRow, std::int64_t cols);

private:
    struct Compiled;
    struct Match {
        std::int64_t start = 0;
        std::int64_t length = 0;
    };

    Compiled &compile(const std::string &term, const SearchOptions &options);
    // The matches in one logical line, appended to `out`; reads nothing but the line and the
    // buffer's rows, so that lines may be searched side by side.
    void findAllPlainInLine(const Compiled &compiled, std::int64_t row,
                            const SearchLineCache::Entry &entry, const SearchOptions &options,
                            std::int64_t limit, std::vector<SearchResult> &out);
    // In the logical line `entry` that begins on `row`.
    std::optional<Match> findPlain(const Compiled &compiled, const SearchLineCache::Entry &entry,
                                   std::int64_t row, std::int64_t from, bool reverse,
                                   bool wholeWord);
    std::optional<Match> findRegex(Compiled &compiled, std::u16string_view line, std::int64_t from,
                                   bool reverse, bool wholeWord);
    SearchResult toResult(std::int64_t row, const SearchLineCache::Entry &entry, Match match,
                          std::string term);
    std::optional<SearchResult> scanForward(const std::string &term, SearchPosition from,
                                            std::int64_t lastRow,
                                            const std::optional<SearchOptions> &options);
    // The characters every match of `term` holds, as SearchLineCache::termCharacterBits gives
    // them (none for a pattern): lines a fill found without one of them are passed by.
    static std::uint64_t requiredCharacters(const std::string &term,
                                            const std::optional<SearchOptions> &options);

    // The compiled form of the last term (pattern or plain text), kept while the term and the
    // options stay the same.
    std::unique_ptr<Compiled> compiled_;
};

} // namespace pictavo::term
