// Property check of the search against Python's regular expressions: random buffers with soft
// wraps, wide characters and composed characters are searched with `findAll`; every range read
// back is the term, and the count equals `re.finditer` over the same logical lines. The logical
// lines and terms are written to a temporary file and python3 counts them at run time.
#include "terminal/selection/SearchService.h"

#include "SelectionTestSupport.h"
#include "TestEnvironment.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/selection/SearchLineCache.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using namespace pictavo::term;
using pictavo::term::test::TerminalRig;

namespace {

// Case-folded UTF-8, to compare text case-insensitively.
std::string folded(const std::string &text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(out);
    return out;
}

// The python side: for each case, the number of non-overlapping case-insensitive matches of
// each term in each logical line; a match may not end inside a composed character.
constexpr const char *oracleScript = R"py(
import json, re, sys
data = json.load(open(sys.argv[1], encoding="utf-8"))
for case in data:
    for term in case["terms"]:
        pattern = re.compile(re.escape(term) + "(?![\u0300-\u036f])", re.IGNORECASE)
        print(sum(len(list(pattern.finditer(line))) for line in case["lines"]))
)py";

std::string jsonString(const std::string &utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

struct OracleCase {
    std::int64_t cols;
    std::vector<std::string> lines;
};

// Lines of up to `maxLength` glyphs drawn from `glyphs`, soft-wrapped at one of a few widths.
OracleCase randomCase(unsigned seed, const std::vector<std::string> &glyphs, int maxLength) {
    std::mt19937 rng(seed);
    const std::int64_t widths[] = {5, 7, 11, 13};
    OracleCase c{widths[rng() % 4], {}};
    const int lineCount = 5 + int(rng() % 30);
    for (int i = 0; i < lineCount; ++i) {
        std::string line;
        const int length = int(rng() % unsigned(maxLength));
        for (int k = 0; k < length; ++k)
            line += glyphs[rng() % glyphs.size()];
        c.lines.push_back(line);
    }
    return c;
}

// The case's lines as one terminal prints them.
std::string joinedLines(const OracleCase &c) {
    std::string text;
    for (std::size_t k = 0; k < c.lines.size(); ++k)
        text += (k ? "\r\n" : "") + c.lines[k];
    return text;
}

// Terms over the random buffers' glyphs: letters in both cases, wide, composed and astral
// characters, and blanks.
const std::vector<std::string> &mixedTerms() {
    static const std::vector<std::string> terms = {"a",
                                                   "ab",
                                                   "BA",
                                                   "a b",
                                                   "\xE4\xB8\x80"
                                                   "a",
                                                   "e",
                                                   "E\xCC\x81",
                                                   "b-",
                                                   "\xF0\x9F\x98\x80"
                                                   "b",
                                                   "aa"};
    return terms;
}

OracleCase randomCase(unsigned seed) {
    static const std::vector<std::string> glyphs = {
        "a", "b", "A", "B", " ", "-", "\xE4\xB8\x80", "e\xCC\x81", "e", "\xF0\x9F\x98\x80"};
    return randomCase(seed, glyphs, 40);
}

std::vector<std::int64_t> pythonCounts(const std::vector<OracleCase> &cases,
                                       const std::vector<std::string> &terms) {
    const std::filesystem::path dir = pictavo::test::tempHome();
    const auto data = dir / "search-oracle.json", script = dir / "search-oracle.py";
    std::ofstream(script) << oracleScript;
    std::ofstream out(data);
    out << "[";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        out << (i ? "," : "") << "{\"lines\":[";
        for (std::size_t k = 0; k < cases[i].lines.size(); ++k)
            out << (k ? "," : "") << jsonString(cases[i].lines[k]);
        out << "],\"terms\":[";
        for (std::size_t k = 0; k < terms.size(); ++k)
            out << (k ? "," : "") << jsonString(terms[k]);
        out << "]}";
    }
    out << "]";
    out.close();
    const std::string command = "python3 '" + script.string() + "' '" + data.string() + "'";
    std::vector<std::int64_t> counts;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        long long n;
        while (std::fscanf(pipe, "%lld", &n) == 1)
            counts.push_back(n);
        pclose(pipe);
    }
    return counts;
}

// The cells a match covers, ending on the row of its last cell: read back with `getText`, they
// hold the match and nothing after it.
std::pair<Position, Position> matchCells(const SearchResult &r, std::int64_t cols) {
    const std::int64_t after = r.row * cols + r.col + r.size;
    if (after % cols == 0)
        return {{r.col, r.row}, {cols, after / cols - 1}};
    return {{r.col, r.row}, {after % cols, after / cols}};
}

// Counts every term in every case through `findAll` beside python, and reads each match back.
std::int64_t checkAgainstPython(const std::vector<OracleCase> &cases,
                                const std::vector<std::string> &terms,
                                std::int64_t scrollback = 2000) {
    const auto expected = pythonCounts(cases, terms);
    EXPECT_EQ(expected.size(), cases.size() * terms.size()) << "python3 did not answer";
    if (expected.size() != cases.size() * terms.size())
        return 0;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const OracleCase &c = cases[i];
        TerminalRig rig(c.cols, 6, scrollback);
        rig.feed(joinedLines(c));
        SearchService service(rig.terminal);
        for (std::size_t t = 0; t < terms.size(); ++t) {
            SCOPED_TRACE("case " + std::to_string(i) + " term " + terms[t]);
            const auto found = service.findAll(terms[t], {}, 100000);
            EXPECT_EQ(std::int64_t(found.size()), expected[i * terms.size() + t]);
            total += std::int64_t(found.size());
            for (const SearchResult &r : found) {
                const auto [start, end] = matchCells(r, c.cols);
                EXPECT_EQ(folded(rig.terminal.getText(start, end)), folded(terms[t]))
                    << "at col " << r.col << " row " << r.row;
            }
        }
    }
    return total;
}

} // namespace

TEST(SearchOracle, FindAllAgreesWithPythonOnRandomBuffers) {
    const std::vector<std::string> &terms = mixedTerms();
    std::vector<OracleCase> cases;
    for (unsigned seed = 1; seed <= 40; ++seed)
        cases.push_back(randomCase(seed));
    EXPECT_GT(checkAgainstPython(cases, terms), 1000); // the random buffers do hold matches
}

// Long lines, so that candidates are skipped many units at a time, with letters whose case fold
// is an ASCII letter (the Kelvin sign is "k", the long s is "s") at either end of a term.
TEST(SearchOracle, FindAllAgreesWithPythonOnLongLinesWithLettersFoldingToAscii) {
    const std::vector<std::string> glyphs = {"k",
                                             "K",
                                             "s",
                                             "S",
                                             "i",
                                             " ",
                                             "-",
                                             "\xE2\x84\xAA" /* Kelvin */,
                                             "\xC5\xBF" /* long s */,
                                             "\xE4\xB8\x80",
                                             "e\xCC\x81",
                                             "\xC3\x89",
                                             "\xF0\x9F\x98\x80"};
    const std::vector<std::string> terms = {"k",
                                            "ks",
                                            "sk",
                                            "kis",
                                            "\xE2\x84\xAA"
                                            "is",
                                            "si\xC5\xBF",
                                            "k-s",
                                            "\xC3\xA9s",
                                            "s\xE4\xB8\x80k",
                                            "ssk ki",
                                            "ik\xF0\x9F\x98\x80"
                                            "s"};
    std::vector<OracleCase> cases;
    for (unsigned seed = 1; seed <= 30; ++seed)
        cases.push_back(randomCase(seed, glyphs, 160));
    EXPECT_GT(checkAgainstPython(cases, terms), 1000);
}

// A scrollback long enough that a search reads its lines ahead on several threads: the counts
// still agree with python, the matches read back as the term, and every line's text is what
// reading that line alone gives.
TEST(SearchOracle, ALongScrollbackReadAheadAgreesWithPythonAndWithEachLineReadAlone) {
    static const std::vector<std::string> glyphs = {
        "a", "b", "A", "B", " ", "-", "\xE4\xB8\x80", "e\xCC\x81", "e", "\xF0\x9F\x98\x80"};
    OracleCase long_ = randomCase(1, glyphs, 40);
    for (unsigned seed = 2;
         std::int64_t(long_.lines.size()) < 3 * SearchLineCache::fillRowsPerThread; ++seed)
        for (const std::string &line : randomCase(seed, glyphs, 40).lines)
            long_.lines.push_back(line);
    const std::int64_t scrollback = 8 * std::int64_t(long_.lines.size());
    EXPECT_GT(checkAgainstPython({long_}, mixedTerms(), scrollback), 10000);

    TerminalRig rig(long_.cols, 6, scrollback);
    rig.feed(joinedLines(long_));
    SearchService service(rig.terminal);
    ASSERT_FALSE(service.findAll("a", {}, 1).empty());
    service.findAll("zz", {}, 1); // reads every line into the cache
    auto &lines = rig.buffer().lines();
    int compared = 0;
    for (std::int64_t row = 0; row < lines.count(); ++row) {
        if (lines[row].isWrapped())
            continue;
        ASSERT_TRUE(service.lineCache.hasEntry(row)) << "row " << row;
        const SearchLineCache::Entry &cached = service.lineCache.line(row);
        const SearchLineCache::Entry alone =
            service.lineCache.translateBufferLineToStringWithWrap(row, true);
        ASSERT_EQ(cached.lineAsString, alone.lineAsString) << "row " << row;
        ASSERT_EQ(std::vector<std::int64_t>(cached.lineOffsets.begin(), cached.lineOffsets.end()),
                  std::vector<std::int64_t>(alone.lineOffsets.begin(), alone.lineOffsets.end()))
            << "row " << row;
        ASSERT_EQ(cached.plainCells, alone.plainCells) << "row " << row;
        ++compared;
    }
    EXPECT_GT(compared, 3 * SearchLineCache::fillRowsPerThread);

    // Find previous from the bottom reads upwards ahead of its turn, to the first line.
    TerminalRig marked(long_.cols, 6, scrollback);
    marked.feed("first-only\r\n" + joinedLines(long_));
    SearchService upwards(marked.terminal);
    const auto first = upwards.findPrevious("first-only", {});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->row, 0);
    EXPECT_EQ(first->col, 0);
    EXPECT_FALSE(upwards.findPrevious("nowhere", {}));
}

// A terminal's first search over a long scrollback reads the lines ahead on several threads and
// passes by the lines that lack one of the term's characters: from any start, forwards and
// backwards, it finds the match that `findAll` (which reads every line) puts first there. Most
// lines hold "a", "b", blanks and dashes only, every seventh "c" and "d" too; a few hold a "K",
// the Kelvin sign (a k when case is folded) or an "é", and no other line a "k" of any kind.
TEST(SearchOracle, AFirstSearchOverALongScrollbackFindsTheMatchFindAllFindsFirst) {
    OracleCase long_{80, {}};
    std::mt19937 rng(11);
    const std::vector<std::string> few = {"a", "b", " ", "-"};
    const std::vector<std::string> many = {"a", "b", "c", "d", " ", "-"};
    for (int i = 0; std::int64_t(long_.lines.size()) < 3 * SearchLineCache::fillRowsPerThread;
         ++i) {
        const std::vector<std::string> &glyphs = i % 7 == 0 ? many : few;
        std::string line;
        for (int k = int(rng() % 30); k > 0; --k)
            line += glyphs[rng() % glyphs.size()];
        if (i % 89 == 5)
            line += "K";
        if (i % 97 == 3)
            line += "\xE2\x84\xAA"; // KELVIN SIGN
        if (i % 101 == 7)
            line += "\xC3\xA9" "b";
        long_.lines.push_back(line);
    }
    const std::string terms[] = {"k", "K", "ak", "\xE2\x84\xAA", "\xC3\xA9", "d", "cd", "b a", "Kb"};
    const SearchOptions optionSets[] = {
        {}, {true, false, false}, {false, false, true}, {false, true, false}};
    TerminalRig rig(long_.cols, 6, 2 * std::int64_t(long_.lines.size()));
    rig.feed(joinedLines(long_));
    const std::int64_t rows = rig.buffer().lines().count();
    int compared = 0;
    for (const std::string &term : terms)
        for (const SearchOptions &options : optionSets) {
            SCOPED_TRACE(testing::Message() << "term " << term << " case " << options.caseSensitive
                                            << " regex " << options.regex << " word "
                                            << options.wholeWord);
            const auto all = SearchService(rig.terminal).findAll(term, options, 1'000'000);
            for (const std::int64_t start : {std::int64_t{0}, rows / 3, 2 * rows / 3}) {
                SearchService fresh(rig.terminal);
                const auto expected =
                    std::find_if(all.begin(), all.end(),
                                 [&](const SearchResult &r) { return r.row >= start; });
                const auto found = fresh.engine.find(term, start, 0, options);
                ASSERT_EQ(found.has_value(), expected != all.end()) << "from row " << start;
                if (found) {
                    EXPECT_EQ(*found, *expected) << "from row " << start;
                    ++compared;
                }
            }
            SearchService fresh(rig.terminal);
            const auto last = fresh.findPrevious(term, options);
            ASSERT_EQ(last.has_value(), !all.empty()) << "find previous";
            if (last) {
                EXPECT_EQ(*last, all.back()) << "find previous";
            }
        }
    EXPECT_GT(compared, 60); // most terms are found from most starts
}

namespace {

// Every match of `term` found one `find` at a time, each from the cell after the last match:
// the straightforward walk `findAll` shortens.
std::vector<SearchResult> findStepByStep(SearchService &service, const std::string &term,
                                         const SearchOptions &options) {
    std::vector<SearchResult> all;
    const std::int64_t w = std::max<std::int64_t>(service.terminal.cols(), 1);
    auto current = service.engine.find(term, 0, 0, options);
    while (current) {
        all.push_back(*current);
        const std::int64_t i =
            current->row * w + current->col + std::max<std::int64_t>(current->size, 1);
        auto next = service.engine.find(term, i / w, i % w, options);
        if (next && next->row == current->row && next->col == current->col)
            break;
        current = std::move(next);
    }
    return all;
}

} // namespace

TEST(SearchOracle, FindAllEqualsFindingEachMatchFromTheLastOnesEnd) {
    const std::vector<std::string> &terms = mixedTerms();
    const SearchOptions optionSets[] = {{}, {true, false, false}, {false, false, true}};
    std::int64_t total = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const OracleCase c = randomCase(seed);
        TerminalRig rig(c.cols, 6, 2000);
        rig.feed(joinedLines(c));
        SearchService service(rig.terminal);
        for (const std::string &term : terms)
            for (const SearchOptions &options : optionSets) {
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << " term " << term << " case "
                             << options.caseSensitive << " word " << options.wholeWord);
                const auto expected = findStepByStep(service, term, options);
                EXPECT_EQ(service.findAll(term, options, 100000), expected);
                // A limit keeps the first matches.
                if (expected.size() > 2) {
                    const auto first = service.findAll(term, options, 2);
                    EXPECT_EQ(first,
                              std::vector<SearchResult>(expected.begin(), expected.begin() + 2));
                }
                total += std::int64_t(expected.size());
            }
    }
    EXPECT_GT(total, 1000);
}

namespace {

// Every match of `term`, overlapping ones too, by start: the first match from each cell on.
std::vector<SearchResult> everyMatch(SearchService &service, const std::string &term,
                                     const SearchOptions &options) {
    const Terminal &terminal = service.terminal;
    const std::int64_t w = std::max<std::int64_t>(terminal.cols(), 1);
    const std::int64_t cells = service.terminal.activeBuffer().lines().count() * w;
    auto start = [w](const SearchResult &r) { return r.row * w + r.col; };
    std::vector<SearchResult> all;
    for (std::int64_t i = 0; i < cells; ++i) {
        auto found = service.engine.find(term, i / w, i % w, options);
        if (!found)
            break;
        if (all.empty() || start(all.back()) < start(*found))
            all.push_back(*found);
        i = std::max(i, start(*found));
    }
    return all;
}

} // namespace

// Find previous from the bottom, step after step until it comes round to its first match,
// takes the last match, then each time the last one ending where the one before started or
// earlier: the same as choosing so among every match a forward search sees.
TEST(SearchOracle, FindPreviousWalksBackThroughTheMatchesFindNextSees) {
    std::vector<std::string> terms = mixedTerms();
    terms.push_back("ab-ba"); // longer than the units skipped at once
    const std::vector<std::string> glyphs = {
        "a", "b", "A", "B", " ", "-", "\xE4\xB8\x80", "e\xCC\x81", "\xF0\x9F\x98\x80"};
    const SearchOptions optionSets[] = {{}, {true, false, false}, {false, false, true}};
    std::int64_t total = 0;
    for (unsigned seed = 1; seed <= 16; ++seed) {
        const OracleCase c = randomCase(seed, glyphs, seed % 2 ? 40 : 120);
        TerminalRig rig(c.cols, 6, 2000);
        rig.feed(joinedLines(c));
        const std::int64_t w = c.cols;
        for (const std::string &term : terms)
            for (const SearchOptions &options : optionSets) {
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << " term " << term << " case "
                             << options.caseSensitive << " word " << options.wholeWord);
                SearchService service(rig.terminal);
                const auto all = everyMatch(service, term, options);
                std::vector<SearchResult> expected;
                for (auto it = all.rbegin(); it != all.rend(); ++it)
                    if (expected.empty() || it->row * w + it->col + it->size <=
                                                expected.back().row * w + expected.back().col)
                        expected.push_back(*it);
                std::vector<SearchResult> walked;
                for (auto found = service.findPrevious(term, options);
                     found && walked.size() <= expected.size() &&
                     (walked.empty() || !(*found == walked.front()));
                     found = service.findPrevious(term, options))
                    walked.push_back(*found);
                EXPECT_EQ(walked, expected);
                total += std::int64_t(expected.size());
            }
    }
    EXPECT_GT(total, 1000);
}
