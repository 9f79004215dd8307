// URLs and paths found in terminal text: known cases, agreement with a regular-expression engine
// running the same expression, and inputs that make a backtracking engine take exponential time.
#include "terminal/support/LinkScanner.h"
#include "terminal/support/CellText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace pictavo::term;

namespace pictavo::term {
// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of
// `TextSpan`. Without it a failed comparison would print the spans as raw bytes.
void PrintTo(const TextSpan &span, std::ostream *os) {
    *os << '[' << span.start << ", " << span.end << ')';
}
} // namespace pictavo::term

namespace {

// Turns code points back into UTF-8, for comparing with the literals and for failure messages.
std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        appendUtf8(out, c);
    return out;
}

// Spans count code points, so the links are cut from the decoded text. Cutting the UTF-8 input
// would go wrong after the first accented letter, which is one position but two bytes.
std::vector<std::string> scannedLinks(const std::string &text) {
    const std::u32string wide = decodeUtf8(text);
    std::vector<std::string> out;
    for (const TextSpan &span : findImplicitLinks(wide))
        out.push_back(utf8(std::u32string_view(wide).substr(span.start, span.end - span.start)));
    return out;
}

// Matches in code points, as the scanner counts them.
std::vector<TextSpan> engineLinks(const icu::RegexPattern &pattern, const std::u32string &text) {
    // ICU strings are UTF-16, so match offsets come in 16-bit units and `countChar32` below
    // converts them. The matcher refers to this string without copying it, so `input` must outlive
    // it.
    const icu::UnicodeString input = icu::UnicodeString::fromUTF32(
        reinterpret_cast<const UChar32 *>(text.data()), std::int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    std::vector<TextSpan> out;
    // An engine error also ends the loop. The check after it turns that into a failure, where a
    // shortened list could pass for a real result.
    while (U_SUCCESS(status) && matcher->find(status)) {
        const std::int32_t start = matcher->start(status), end = matcher->end(status);
        out.push_back(
            {std::size_t(input.countChar32(0, start)), std::size_t(input.countChar32(0, end))});
    }
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return out;
}

// Returns null after recording a failure if the expression does not compile; callers must check
// before dereferencing it.
std::unique_ptr<icu::RegexPattern> compiledExpression() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(implicitLinkExpression), 0, status));
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return U_SUCCESS(status) ? std::move(pattern) : nullptr;
}

} // namespace

TEST(LinkScanner, FindsUrlsAndPathsAsTheExpressionDoes) {
    const auto pattern = compiledExpression();
    ASSERT_TRUE(pattern);
    struct Case {
        const char *text;
        std::vector<std::string> links;
    };
    const Case cases[] = {
        {"see https://example.com/a?b=c#d now", {"https://example.com/a?b=c#d"}},
        {"at https://example.com.", {"https://example.com"}},
        {"https://a.io/x, and", {"https://a.io/x"}},
        {"wiki https://w.org/Foo_(bar) end", {"https://w.org/Foo_(bar)"}},
        {"https://w.org/Foo_(bar).", {"https://w.org/Foo_(bar)"}},
        {"http://[::1]:8080/path ok", {"http://[::1]:8080/path"}},
        {"http://[fe80::1].", {"http://[fe80::1]"}},
        {"mailto:someone@example.com", {"mailto:someone@example.com"}},
        {"xhttp://host", {"http://host"}},
        {"http://", {}},
        {"open ./build/out.txt please", {"./build/out.txt"}},
        {"../src/main.cpp:12:", {"../src/main.cpp:12"}},
        {"cd ~/projects now", {"~/projects now"}},
        {"a~/x", {}},
        {"$HOME/.config/app", {"$HOME/.config/app"}},
        {"foo/$HOME/bar", {"foo/$HOME/bar"}},
        {"edit .config/nvim/init.lua", {".config/nvim/init.lua"}},
        {"ls /usr/lib/x86_64", {"/usr/lib/x86_64"}},
        {"a//b /", {}},
        {"src/terminal/Link.cpp is new", {"src/terminal/Link.cpp"}},
        {"src/terminal/Link.cpp was/moved.h", {"src/terminal/Link.cpp was/moved."}},
        {"plain/path without dots", {}},
        {"/tmp/My Documents/file.txt", {"/tmp/My Documents/file.txt"}},
        {"/tmp/a b https://x.org", {"/tmp/a b", "https://x.org"}},
        {"/tmp/a: b", {"/tmp/a"}},
        {"/tmp/dir   ", {"/tmp/dir   "}},
        {"/tmp/dir   x", {"/tmp/dir"}},
        {"user@host:~/dir$ ls", {"~/dir$ ls"}},
        {"\xc3\xa9t\xc3\xa9/caf\xc3\xa9.txt", {"\xc3\xa9t\xc3\xa9/caf\xc3\xa9.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Each case is checked against the list written here and then against the engine, so a
        // change to the expression or to the scanner alone shows up.
        EXPECT_EQ(scannedLinks(c.text), c.links);
        const std::u32string wide = decodeUtf8(c.text);
        EXPECT_EQ(findImplicitLinks(wide), engineLinks(*pattern, wide));
    }
}

// Random text over the characters that steer the expression, compared match for match with a
// backtracking engine running the expression itself.
TEST(LinkScanner, AgreesWithTheRegularExpressionEngine) {
    const auto pattern = compiledExpression();
    ASSERT_TRUE(pattern);
    // Whole schemes, path prefixes and bracketed hosts stand beside single characters, because
    // letters drawn one by one would seldom form a link.
    const std::u32string_view pieces[] = {
        U"a",      U"b",      U"Z",       U"1",       U"_",     U"\u00e9", U".",     U"..",
        U"/",      U"//",     U":",       U" ",       U"  ",    U"$",      U"$HOME", U"~",
        U",",      U"(",      U")",       U"[",       U"]",     U"-",      U"#",     U"?",
        U"=",      U"\u4e2d", U"http://", U"ssh:",    U"file:", U"x://",   U"ab12",  U"[::1]",
        U":80",    U"news:",  U"\"",      U"|",       U"~/",    U"./",     U"../",   U"@",
        U"%",      U"\t",     U"ipfs://", U"mailto:", U"A.b/",  U"[a]",    U"(x)",   U"9",
        U"\u0301", U"\u00a0", U"$_x/",    U"\u200d"};
    // The fixed seed makes a failing round come back on the next run with the same standard
    // library.
    std::mt19937 random(20261212);
    // Both bounds are included, hence the - 1.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 32);
    for (int round = 0; round < 10000; ++round) {
        std::u32string text;
        // The length is drawn once, when the loop starts; 1 to 32 pieces, so the text is never
        // empty.
        for (int k = length(random); k > 0; --k)
            text += pieces[pick(random)];
        const auto expected = engineLinks(*pattern, text);
        const auto found = findImplicitLinks(text);
        // Stops at the first disagreement and prints its text, which can then be added to the
        // known cases above.
        ASSERT_EQ(found, expected) << "text: \"" << utf8(text) << "\"";
    }
}

// Counts steps instead of measuring time, so the result does not depend on the machine's load.
TEST(LinkScanner, StaysLinearOnInputsThatMakeBacktrackingExplode) {
    struct Case {
        const char *name;
        std::u32string text;
    };
    const Case cases[] = {
        {"an unclosed bracketed host", U"http://[" + std::u32string(40, U'a')},
        {"an unclosed host, repeated",
         [] {
             // Each bracket is left open, so every one of the 100 hosts fails only after its 40
             // digits have been read.
             std::u32string s;
             for (int k = 0; k < 100; ++k)
                 s += U"http://[" + std::u32string(40, U'1') + U" ";
             return s;
         }()},
        {"segments before a missing name",
         [] {
             // Each of the 1000 segments is a place where a path could start, and whether it ends
             // in a name is settled only at the far end.
             std::u32string s;
             for (int k = 0; k < 1000; ++k)
                 s += U"a/";
             return s + U"$";
         }()},
        {"spaces between path words",
         [] {
             std::u32string s = U"/";
             for (int k = 0; k < 1000; ++k)
                 s += U"a ";
             return s + U":";
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is a running total for this thread, so the cost of one scan is the
        // difference around the call.
        const std::uint64_t before = linkScanStepsOnThisThread();
        (void)findImplicitLinks(c.text);
        const std::uint64_t steps = linkScanStepsOnThisThread() - before;
        // Eight passes over the text for its tables, then a few steps per character: a dozen in
        // all. A scan that walked on from every start to the run's end, as a backtracking engine
        // does, takes a step per character per start (hundreds per character here).
        EXPECT_GE(steps, 8 * c.text.size()) << "the count misses the tables' passes";
        // For the 2001 characters of the segments case the limit is 64032 steps. Walking from each
        // of the 1000 segments to the end would take about a million.
        EXPECT_LE(steps, 32 * c.text.size()) << steps << " steps over " << c.text.size();
    }
}
