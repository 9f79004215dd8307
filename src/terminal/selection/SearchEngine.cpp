/*
 * Searches the terminal's lines for a plain term or a regular expression, forwards, backwards or
 * all at once. Rows joined by soft wraps are searched as one string from the line cache: a column
 * becomes an offset into it, a matcher returns a range of units, and toResult turns that range
 * back into a row, a column and a size in cells. Walks over many rows first ask the cache whether
 * a row can hold the term at all. The last compiled term is kept between calls, and the searches
 * from a position call initLinesCache before they read any line.
 */
#include "terminal/selection/SearchEngine.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/selection/CaseFold.h"
#include "terminal/selection/ParallelParts.h"
#include "terminal/selection/SearchLineCache.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <span>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pictavo::term {

namespace {

// The units are copied into the result because getBuffer's memory belongs to the local string.
std::u16string toUtf16(const std::string &text) {
    const icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    return {reinterpret_cast<const char16_t *>(s.getBuffer()), std::size_t(s.length())};
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    // This constructor refers to the caller's units without copying them; false says that they
    // need not end in a null.
    icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.data()),
                       static_cast<int32_t>(text.size()))
        .toUTF8String(out);
    return out;
}

// The row of a logical line that holds unit `offset`: the last row starting at or before it.
std::size_t rowOfOffset(std::span<const std::int64_t> offsets, std::int64_t offset) {
    // Starting at the second entry makes row 0 the answer for whatever lies before it. With
    // offsets 0, 80 and 160, offset 79 gives row 0 and offset 80 gives row 1. The span must have
    // at least one entry.
    const auto it = std::upper_bound(offsets.begin() + 1, offsets.end(), offset);
    return std::size_t(it - offsets.begin()) - 1;
}

// A unit below U+0300 always begins a cell's text: no cluster continues with one.
bool startsCell(std::u16string_view line, std::int64_t offset) {
    return offset >= std::int64_t(line.size()) || line[std::size_t(offset)] < 0x300;
}

// The units that may stand where a plain term has unit `unit`: that unit, with case folding
// also the other case of an ASCII letter and every unit outside ASCII (some fold to ASCII
// letters).
class UnitProbe {
public:
    UnitProbe(char16_t unit, bool folding) {
        a_ = b_ = unit;
        anyWide_ = folding;
        // With folding, K is looked for as k, K or any unit above 0x7f, since the Kelvin sign also
        // folds to k. A digit has no other case, so both units are the digit.
        if (folding && unit < 0x80) {
            a_ = CaseFold::foldAscii(unit);
            b_ = a_ >= u'a' && a_ <= u'z' ? char16_t(a_ - 32) : a_;
        } else if (folding) {
            a_ = b_ = 0x80; // every non-ASCII unit is one already
        }
#ifdef __SSE2__
        va_ = _mm_set1_epi16(short(a_));
        vb_ = _mm_set1_epi16(short(b_));
        wideAbove_ = _mm_set1_epi16(short(anyWide_ ? 0x7f : 0xffff));
#endif
    }

    bool matches(char16_t c) const {
        return c == a_ || c == b_ || (anyWide_ && c > 0x7f);
    }

#ifdef __SSE2__
    // 0xffff in each lane of `units` that matches.
    __m128i lanes(__m128i units) const {
        // Equality does not depend on sign, but SSE2 compares 16-bit lanes for order only as
        // signed numbers, which would put units from 0x8000 up below zero. The subtraction avoids
        // that: 0x00e9 less 0x7f leaves 0x6a, while 0x41 saturates to 0.
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(units, va_), _mm_cmpeq_epi16(units, vb_));
        // Units above the bound (none above 0xffff): a saturating subtraction leaves them
        // non-zero.
        const __m128i notAbove =
            _mm_cmpeq_epi16(_mm_subs_epu16(units, wideAbove_), _mm_setzero_si128());
        // The and-not with all ones inverts notAbove, adding the lanes above the bound to the
        // exact hits.
        return _mm_or_si128(hit, _mm_andnot_si128(notAbove, _mm_set1_epi16(-1)));
    }
#endif

private:
    char16_t a_, b_;
    bool anyWide_;
#ifdef __SSE2__
    __m128i va_, vb_, wideAbove_;
#endif
};

// The positions a plain term may start at: where the text could hold its first unit and, the
// term's length later, its last. Two units rule out far more positions than one: a common first
// letter is followed by the term's last one much more rarely. `next` and `previous` skip the
// rest eight positions at a time.
class CandidateStarts {
public:
    // The needle must not be empty: front, back and size - 1 all need a unit. findPlain returns
    // before this for an empty needle.
    CandidateStarts(std::u16string_view needle, bool folding)
        : first_(needle.front(), folding), last_(needle.back(), folding),
          lastAt_(needle.size() - 1) {}

    // The first candidate at or after `s` and before `end`, where `end` plus the term's length
    // less one is at most the text's length; else `end`.
    std::size_t next(std::u16string_view text, std::size_t s, std::size_t end) const {
#ifdef __SSE2__
        const char16_t *units = text.data();
        // The tail load reads up to s + 7 + lastAt_, which stays inside the text because s + 8 is
        // at most end.
        for (; s + 8 <= end; s += 8) {
            const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + s));
            const __m128i tail =
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + s + lastAt_));
            const __m128i hit = _mm_and_si128(first_.lanes(head), last_.lanes(tail));
            // The mask has two bits for each unit, so a bit index is halved to get the lane: mask
            // 0x30 has its lowest set bit at 4, which is lane 2.
            if (const int mask = _mm_movemask_epi8(hit))
                return s + std::size_t(__builtin_ctz(unsigned(mask))) / 2;
        }
#endif
        // Takes the last positions, fewer than eight, or all of them in a build without SSE2.
        for (; s < end; ++s)
            if (at(text, s))
                return s;
        return end;
    }

    // The last candidate before `s` (which plus the term's length less one is at most the
    // text's length), else `npos`.
    std::size_t previous(std::u16string_view text, std::size_t s) const {
#ifdef __SSE2__
        const char16_t *units = text.data();
        // Each block covers s - 8 to s - 1, so s itself is never returned. The highest set bit
        // gives the last candidate in the block: for mask 0x30 that is bit 5, lane 2.
        for (; s >= 8; s -= 8) {
            const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + s - 8));
            const __m128i tail =
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + s - 8 + lastAt_));
            const __m128i hit = _mm_and_si128(first_.lanes(head), last_.lanes(tail));
            if (const int mask = _mm_movemask_epi8(hit))
                return s - 8 + std::size_t(31 - __builtin_clz(unsigned(mask))) / 2;
        }
#endif
        // The test comes before the decrement, so position 0 is still looked at and s = 0 ends the
        // loop.
        while (s-- > 0)
            if (at(text, s))
                return s;
        return std::u16string_view::npos;
    }

private:
    bool at(std::u16string_view text, std::size_t s) const {
        // Only the two end units are tested. A candidate may still differ in between, so the
        // caller has to compare the whole term.
        return first_.matches(text[s]) && last_.matches(text[s + lastAt_]);
    }

    UnitProbe first_, last_;
    std::size_t lastAt_;
};

} // namespace

// What compile keeps for one term with one set of options. The matcher refers to the pattern and
// is declared after it, so it is destroyed first. A null matcher stands for a pattern that could
// not be used.
struct SearchEngine::Compiled {
    std::string term;
    SearchOptions options;
    std::unique_ptr<icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
    // A plain term as searched for: folded when the search ignores case.
    std::u16string needle;
    // Set by findRegex and left set until compile replaces the whole object.
    bool timedOut = false;
};

// The characters that separate words in a whole-word search. Underscore, digits and every unit
// outside ASCII are not among them and so count as parts of words.
SearchEngine::SearchEngine(Terminal &terminal, SearchLineCache &lineCache)
    : terminal(terminal),
      lineCache(lineCache), nonWordCharacters{u' ', u'~',  u'!', u'@', u'#', u'$',  u'%', u'^',
                                              u'&', u'*',  u'(', u')', u'+', u'`',  u'-', u'=',
                                              u'[', u']',  u'{', u'}', u'|', u'\\', u';', u':',
                                              u'"', u'\'', u',', u'.', u'/', u'<',  u'>', u'?'} {}

SearchEngine::~SearchEngine() = default;

// Both ends of the line count as word edges. The line is the whole logical line, so a wrap inside
// a word is no edge. For foo at 0 with length 3, foo-bar passes and foo_bar does not.
bool SearchEngine::isWholeWord(std::int64_t searchIndex, std::u16string_view line,
                               std::int64_t termLength) const {
    const auto length = std::int64_t(line.size());
    const bool left = searchIndex == 0 || searchIndex - 1 >= length ||
                      nonWordCharacters.contains(line[std::size_t(searchIndex - 1)]);
    const std::int64_t after = searchIndex + termLength;
    const bool right = after >= length || nonWordCharacters.contains(line[std::size_t(after)]);
    return left && right;
}

// Takes columns counted from the start of the logical line, possibly more than one row's worth. On
// an 80-column terminal with row offsets 0, 80 and 160, column 170 is column 10 of the third row,
// so the result is 160 plus that row's offset at column 10.
std::int64_t SearchEngine::bufferColsToStringOffset(std::int64_t startRow, std::int64_t cols) {
    const SearchLineCache::Entry &entry = lineCache.line(startRow);
    const auto &offsets = entry.lineOffsets;
    if (cols <= 0)
        return 0;
    std::int64_t remaining = cols;
    std::size_t k = 0;
    // Whole rows that the logical line continues beyond.
    while (remaining >= terminal.cols() && k + 1 < offsets.size()) {
        remaining -= terminal.cols();
        ++k;
    }
    const std::int64_t rowEnd =
        k + 1 < offsets.size() ? offsets[k + 1] : std::int64_t(entry.lineAsString.size());
    // On the last row the remainder can exceed the width; it is then cut to the width, which leads
    // to the row's end.
    const std::int64_t col = std::min(remaining, terminal.cols());
    // Every cell of the row: its whole text (a backward search starts there on each line).
    if (col >= terminal.activeBuffer().lines()[startRow + std::int64_t(k)].count())
        return rowEnd;
    return std::min(offsets[k] + lineCache.offsetAtColumn(startRow + std::int64_t(k), col), rowEnd);
}

// Keeps one compiled term. The returned reference holds until a call with another term or other
// options replaces it. A pattern that fails to compile is kept too, so it is not compiled again
// for each line.
SearchEngine::Compiled &SearchEngine::compile(const std::string &term,
                                              const SearchOptions &options) {
    if (compiled_ && compiled_->term == term && compiled_->options == options)
        return *compiled_;
    auto compiled = std::make_unique<Compiled>();
    compiled->term = term;
    compiled->options = options;
    if (!options.regex) {
        const std::u16string text = toUtf16(term);
        compiled->needle = options.caseSensitive ? text : CaseFold::fold(text);
        compiled_ = std::move(compiled);
        return *compiled_;
    }
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const uint32_t flags = options.caseSensitive ? 0 : UREGEX_CASE_INSENSITIVE;
    compiled->pattern.reset(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(term), flags, parseError, status));
    if (U_SUCCESS(status) && compiled->pattern) {
        compiled->matcher.reset(compiled->pattern->matcher(status));
        if (U_SUCCESS(status) && compiled->matcher)
            compiled->matcher->setTimeLimit(regexTimeLimit, status);
        // A matcher that could not take its time limit is dropped, so no pattern runs without one.
        if (U_FAILURE(status))
            compiled->matcher.reset();
    }
    compiled_ = std::move(compiled);
    return *compiled_;
}

namespace {
// One counter for each thread, raised by findRegex for every line it really hands to the matcher.
thread_local std::uint64_t regexLinesHere = 0;
} // namespace

std::uint64_t SearchEngine::regexLinesOnThisThread() {
    return regexLinesHere;
}

// Forwards, searches from `from` to the end of the line and returns the first accepted match.
// Backwards, finds the matches between the line's start and `from` in order and keeps the last,
// since the matcher only runs forwards.
std::optional<SearchEngine::Match> SearchEngine::findRegex(Compiled &compiled,
                                                           std::u16string_view line,
                                                           std::int64_t from, bool reverse,
                                                           bool wholeWord) {
    if (!compiled.matcher || compiled.timedOut)
        return std::nullopt;
    ++regexLinesHere;
    icu::RegexMatcher &matcher = *compiled.matcher;
    // Refers to the line's units without a copy, so the line must stay unchanged while the matcher
    // runs.
    const icu::UnicodeString input(false, reinterpret_cast<const UChar *>(line.data()),
                                   static_cast<int32_t>(line.size()));
    UErrorCode status = U_ZERO_ERROR;
    // The reset comes before the region is set, because a reset makes the region the whole input
    // again.
    matcher.reset(input);
    if (reverse)
        matcher.region(0, static_cast<int32_t>(from), status);
    else
        matcher.region(static_cast<int32_t>(from), input.length(), status);
    std::optional<Match> found;
    while (U_SUCCESS(status) && matcher.find(status) && U_SUCCESS(status)) {
        const Match m{matcher.start(status), matcher.end(status) - matcher.start(status)};
        if (U_FAILURE(status))
            break;
        // An empty match ends a forward search with no result. Backwards the walk goes on past it,
        // and the outcome depends on whether the last match kept has a length.
        if (m.length == 0 && !reverse)
            break;
        // Word edges are judged on the whole line, so characters outside the searched region count
        // as well.
        if (m.length > 0 && wholeWord && !isWholeWord(m.start, line, m.length))
            continue;
        found = m;
        if (!reverse)
            break;
    }
    matcher.reset(icu::UnicodeString());
    // Once a line has run out of time, later lines return at once for this term instead of each
    // spending the limit again. A failure also discards a match already found on this line.
    compiled.timedOut = status == U_REGEX_TIME_OUT;
    if (U_FAILURE(status) || !found || found->length == 0)
        return std::nullopt;
    return found;
}

// Runs over the candidate starts and returns the first that passes every test. `from` is the
// lowest start when searching forwards and the highest end when searching backwards. Folding keeps
// lengths, so a match is always as long as the needle.
std::optional<SearchEngine::Match> SearchEngine::findPlain(const Compiled &compiled,
                                                           const SearchLineCache::Entry &entry,
                                                           std::int64_t row, std::int64_t from,
                                                           bool reverse, bool wholeWord) {
    const std::u16string_view text(entry.lineAsString);
    const std::span<const std::int64_t> offsets(entry.lineOffsets);
    const std::u16string_view needle(compiled.needle);
    const bool folding = !compiled.options.caseSensitive;
    const std::size_t length = needle.size();
    if (length == 0 || text.size() < length)
        return std::nullopt;
    // Keeps a match from cutting a character: searching e in a cell that holds e with U+0301 gives
    // an end at the combining mark. The two cheap tests settle ordinary text, and only the rest
    // asks the cache.
    auto onCellEdge = [&](std::size_t offset) {
        if (entry.plainCells || startsCell(text, std::int64_t(offset)))
            return true;
        const std::size_t k = rowOfOffset(offsets, std::int64_t(offset));
        return lineCache.isCellBoundary(row + std::int64_t(k), std::int64_t(offset) - offsets[k]);
    };
    // Case-insensitive text is folded only where its first unit could start the term.
    auto matchesAt = [&](std::size_t s) {
        const char16_t c = text[s];
        if (!folding)
            return c == needle[0] && text.compare(s, length, needle) == 0;
        // An ASCII unit can be ruled out by itself. Other units go to the full comparison, as some
        // fold to ASCII letters.
        if (c < 0x80 && CaseFold::foldAscii(c) != needle[0])
            return false;
        return CaseFold::matchesAt(text, s, needle);
    };
    auto accept = [&](std::size_t s) {
        // The tests run from cheap to costly, and both ends must lie on cell edges.
        return matchesAt(s) && onCellEdge(s) && onCellEdge(s + length) &&
               (!wholeWord || isWholeWord(std::int64_t(s), text, std::int64_t(length)));
    };
    // The highest possible start. A text of 10 units and a needle of 3 give 7, so the candidates
    // end at 8, and 8 + 2 stays within the 10 units that the block reads rely on.
    const std::size_t last = text.size() - length;
    const CandidateStarts candidates(needle, folding);
    if (!reverse) {
        for (std::size_t s = candidates.next(text, std::size_t(from), last + 1); s <= last;
             s = candidates.next(text, s + 1, last + 1))
            if (accept(s))
                return Match{std::int64_t(s), std::int64_t(length)};
        return std::nullopt;
    }
    // The subtraction below is unsigned and would wrap around for a smaller `from`.
    if (std::size_t(from) < length)
        return std::nullopt;
    // The match must end at or before `from`: with `from` 10 and length 3 the highest start is 7.
    // previous looks strictly below its argument, hence the + 1 here and the bare s when going on.
    for (std::size_t s = candidates.previous(text, std::min(std::size_t(from) - length, last) + 1);
         s != std::u16string_view::npos; s = candidates.previous(text, s))
        if (accept(s))
            return Match{std::int64_t(s), std::int64_t(length)};
    return std::nullopt;
}

// Converts a range of units to cells. With 80 columns and offsets 0 and 80, a match at 78 of
// length 5 starts on the first row at column 78 and ends on the second at column 3, so its size is
// 3 - 78 + 80 = 5.
SearchResult SearchEngine::toResult(std::int64_t row, const SearchLineCache::Entry &entry,
                                    Match match, std::string term) {
    const std::span<const std::int64_t> offsets(entry.lineOffsets);
    const std::size_t f = rowOfOffset(offsets, match.start);
    const std::int64_t endOffset = match.start + match.length;
    // An end exactly where a continued row ends is column 0 of the next row.
    const std::size_t e = std::max(f, rowOfOffset(offsets, endOffset));
    // Rows of one unit per cell need no walk over their cells.
    const std::int64_t startCol =
        entry.plainCells
            ? match.start - offsets[f]
            : lineCache.columnAtOffset(row + std::int64_t(f), match.start - offsets[f], false);
    const std::int64_t endCol =
        entry.plainCells
            ? endOffset - offsets[e]
            : lineCache.columnAtOffset(row + std::int64_t(e), endOffset - offsets[e], true);
    return {std::move(term), startCol, row + std::int64_t(f),
            endCol - startCol + std::int64_t(e - f) * terminal.cols()};
}

// Searches the logical line that holds the position, and changes the position it is given. Each
// step up from a wrapped row adds one terminal width to the column, so the column counts from the
// line's first row once that is reached.
std::optional<SearchResult>
SearchEngine::findInLine(const std::string &term, SearchPosition &searchPosition,
                         const std::optional<SearchOptions> &searchOptions, bool isReverseSearch) {
    auto &lines = terminal.activeBuffer().lines();
    while (true) {
        const std::int64_t r = searchPosition.startRow;
        if (r < 0 || r >= lines.count())
            return std::nullopt;
        if (!lines[r].isWrapped())
            break;
        searchPosition.startCol += terminal.cols();
        // Backwards, a wrapped row gives no result, but its width has been added. The caller moves
        // up a row with the same position, and the larger column then covers this row too.
        if (isReverseSearch)
            return std::nullopt;
        searchPosition.startRow = r - 1;
    }
    const std::int64_t r = searchPosition.startRow;
    const SearchLineCache::Entry &entry = lineCache.line(r);
    const auto length = std::int64_t(entry.lineAsString.size());
    const std::int64_t p = std::min(bufferColsToStringOffset(r, searchPosition.startCol), length);
    const SearchOptions options = searchOptions.value_or(SearchOptions{});
    std::optional<Match> match;
    std::string found = term;
    if (options.regex) {
        match = findRegex(compile(term, options), entry.lineAsString, p, isReverseSearch,
                          options.wholeWord);
        // A pattern's result carries the text it matched; a plain search returns the term as
        // typed, whatever the case in the line.
        if (match)
            found = toUtf8(std::u16string_view(entry.lineAsString)
                               .substr(std::size_t(match->start), std::size_t(match->length)));
    } else {
        match = findPlain(compile(term, options), entry, r, p, isReverseSearch, options.wholeWord);
    }
    if (!match)
        return std::nullopt;
    return toResult(r, entry, *match, std::move(found));
}

void SearchEngine::findAllPlainInLine(const Compiled &compiled, std::int64_t row,
                                      const SearchLineCache::Entry &entry,
                                      const SearchOptions &options, std::int64_t limit,
                                      std::vector<SearchResult> &out) {
    std::int64_t from = 0;
    for (; limit > 0; --limit) {
        const auto match = findPlain(compiled, entry, row, from, false, options.wholeWord);
        if (!match)
            return;
        out.push_back(toResult(row, entry, *match, compiled.term));
        // The next search starts at the end of this match, so matches do not overlap: aa in aaaa
        // is found at 0 and 2. The step of at least 1 ensures progress.
        from = match->start + std::max<std::int64_t>(match->length, 1);
    }
}

// Lists plain matches in the rows from first up to but not including end, in reading order and at
// most limit of them. With the regex option the needle stays empty, so nothing is found.
std::vector<SearchResult> SearchEngine::findAllPlain(const std::string &term,
                                                     const SearchOptions &options,
                                                     std::int64_t first, std::int64_t end,
                                                     std::int64_t limit) {
    std::vector<SearchResult> all;
    if (limit <= 0 || end <= first)
        return all;
    // Compiled before the threads start, because compile changes the engine; the parts only read
    // the result.
    const Compiled &compiled = compile(term, options);
    // Each part of the rows on a thread of its own, each keeping at most `limit` matches of the
    // lines that begin in it; the parts' matches joined in order.
    const auto parts = std::size_t(end - first >= 2 * SearchLineCache::fillRowsPerThread
                                       ? std::max(1u, std::min(SearchLineCache::maxFillThreads,
                                                               std::thread::hardware_concurrency()))
                                       : 1u);
    lineCache.prepareWorkers(first, end, unsigned(parts));
    std::vector<std::vector<SearchResult>> found(parts);
    auto &lines = terminal.activeBuffer().lines();
    auto work = [&](std::size_t part) {
        // Neighbouring parts compute the same bound, so no row is skipped or taken twice: 10 rows
        // in 3 parts split at 0, 3, 6 and 10.
        const std::int64_t from = first + (end - first) * std::int64_t(part) / std::int64_t(parts);
        const std::int64_t to =
            first + (end - first) * std::int64_t(part + 1) / std::int64_t(parts);
        std::vector<SearchResult> &out = found[part];
        // A line that begins in this part is searched to its end even beyond `to`, and the next
        // part skips its continuation rows. Each part writes only its own vector, so no lock is
        // needed for it.
        for (std::int64_t row = from; row < to && std::int64_t(out.size()) < limit; ++row)
            if (!lines[row].isWrapped())
                findAllPlainInLine(compiled, row, lineCache.lineOnWorker(row, unsigned(part)),
                                   options, limit - std::int64_t(out.size()), out);
    };
    runParts(parts, work);
    all = std::move(found[0]);
    // Every part may have reached the limit by itself, so only as many matches as still fit are
    // taken from each.
    for (std::size_t part = 1; part < parts && std::int64_t(all.size()) < limit; ++part)
        all.insert(all.end(), found[part].begin(),
                   found[part].begin() +
                       std::ptrdiff_t(std::min<std::int64_t>(std::int64_t(found[part].size()),
                                                             limit - std::int64_t(all.size()))));
    return all;
}

std::uint64_t SearchEngine::requiredCharacters(const std::string &term,
                                               const std::optional<SearchOptions> &options) {
    // A pattern's characters need not appear in what it matches.
    if (options && options->regex)
        return 0;
    return SearchLineCache::termCharacterBits(term);
}

// Searches the line of the starting position first, whatever lastRow is, and then the rows after
// it up to and including lastRow.
std::optional<SearchResult> SearchEngine::scanForward(const std::string &term, SearchPosition from,
                                                      std::int64_t lastRow,
                                                      const std::optional<SearchOptions> &options) {
    auto &lines = terminal.activeBuffer().lines();
    // Saved before the call below, which moves `from` up when the row is a continuation.
    const std::int64_t firstRow = from.startRow;
    if (auto result = findInLine(term, from, options, false))
        return result;
    const std::uint64_t required = requiredCharacters(term, options);
    for (std::int64_t row = firstRow + 1; row <= lastRow; ++row) {
        if (lineCache.lacksCharacters(row, required))
            continue;
        // A continuation row was searched with the row its logical line begins on.
        if (lines[row].isWrapped())
            continue;
        lineCache.fillAhead(row, 1);
        // A new position for every row, since findInLine changes the one it gets.
        SearchPosition at{0, row};
        if (auto result = findInLine(term, at, options, false))
            return result;
    }
    return std::nullopt;
}

std::optional<SearchResult> SearchEngine::find(const std::string &term, std::int64_t startRow,
                                               std::int64_t startCol,
                                               const std::optional<SearchOptions> &searchOptions) {
    lineCache.initLinesCache();
    // A column equal to the width is allowed and means the end of the row. The search runs to the
    // last row and does not wrap around.
    if (term.empty() || startCol > terminal.cols())
        return std::nullopt;
    return scanForward(term, {startCol, startRow}, terminal.activeBuffer().lines().count() - 1,
                       searchOptions);
}

std::optional<SearchResult>
SearchEngine::findNextWithSelection(const std::string &term,
                                    const std::optional<SearchOptions> &searchOptions,
                                    const std::optional<std::string> &cachedSearchTerm,
                                    const std::optional<SearchSelection> &previousSelection) {
    lineCache.initLinesCache();
    if (term.empty())
        return std::nullopt;
    Position start;
    // The same term goes on after the current match. A changed term starts at the match itself, so
    // typing one more letter can keep it.
    if (previousSelection)
        start = cachedSearchTerm == term ? previousSelection->end : previousSelection->start;
    const std::int64_t last = terminal.activeBuffer().lines().count() - 1;
    if (auto result = scanForward(term, {start.col, start.row}, last, searchOptions))
        return result;
    if (start.row > 0)
        if (auto result = scanForward(term, {0, 0}, start.row - 1, searchOptions))
            return result;
    if (!previousSelection)
        return std::nullopt;
    // Last, the selection's own line from its first column, which finds a match before the
    // selection or, when there is no other, the selected one again.
    SearchPosition at{0, previousSelection->start.row};
    return findInLine(term, at, searchOptions, false);
}

// Tries the starting line up to the position, then the rows above it, then wraps to the last row
// and comes down to the starting row again. Without a selection it starts at the end of the last
// row.
std::optional<SearchResult>
SearchEngine::findPreviousWithSelection(const std::string &term,
                                        const std::optional<SearchOptions> &searchOptions,
                                        const std::optional<std::string> &cachedSearchTerm,
                                        const std::optional<SearchSelection> &previousSelection) {
    lineCache.initLinesCache();
    if (term.empty())
        return std::nullopt;
    const std::int64_t last = terminal.activeBuffer().lines().count() - 1;
    SearchPosition position{terminal.cols(), last};
    if (previousSelection) {
        position = {previousSelection->start.col, previousSelection->start.row};
        // The copy keeps `position` as it was, because findInLine changes its argument.
        if (cachedSearchTerm != term) {
            // A term still being typed keeps the current match while it still fits.
            SearchPosition here = position;
            if (auto result = findInLine(term, here, searchOptions, false))
                return result;
            position = {previousSelection->end.col, previousSelection->end.row};
        }
    }
    if (auto result = findInLine(term, position, searchOptions, true))
        return result;
    // At least a full row, but a larger column is kept. Starting at column 10 of the second
    // continuation row with 80 columns, the column grows to 90 and then 170, so the line's first
    // row is searched only up to where the search began.
    position.startCol = std::max(position.startCol, terminal.cols());
    const std::int64_t from = position.startRow;
    const std::uint64_t required = requiredCharacters(term, searchOptions);
    for (std::int64_t row = from - 1; row >= 0; --row) {
        lineCache.fillAhead(row, -1);
        if (lineCache.lacksCharacters(row, required))
            continue;
        position.startRow = row;
        if (auto result = findInLine(term, position, searchOptions, true))
            return result;
    }
    // Wrap around, also when the search began on the last row: a match there is found again.
    for (std::int64_t row = last; row >= from && row >= 0; --row) {
        lineCache.fillAhead(row, -1);
        if (lineCache.lacksCharacters(row, required))
            continue;
        position.startRow = row;
        if (auto result = findInLine(term, position, searchOptions, true))
            return result;
    }
    return std::nullopt;
}

} // namespace pictavo::term
