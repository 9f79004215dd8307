#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pictavo::term {

// A half-open range of characters in scanned text.
struct TextSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const TextSpan &) const = default;
};

// The expression that picks URLs and file paths out of terminal text. The bracketed host is one
// run of hex digits and colons: written as a repeated group inside a repetition, as it often is,
// it makes a backtracking engine take exponential time on a host that never closes.
extern const char *const implicitLinkExpression;

// Finds what a find-all with `implicitLinkExpression` finds, left to right and without overlap,
// in time linear in the text's length: every quantifier of the expression runs over one
// character class, so each choice a backtracking engine would explore is settled by where a run
// of that class ends. The text is one code point per terminal cell, so offsets are cells.
std::vector<TextSpan> findImplicitLinks(std::u32string_view text);

// How many steps the scans on this thread have taken so far: a step is one character put to a
// character class, one start position tried, or one run or segment followed from it. Checks
// that a scan stays linear read it before and after, apart from how busy the machine is.
std::uint64_t linkScanStepsOnThisThread();

// Letters, marks, decimal digits and connector punctuation, and the zero-width joiners.
bool isLinkWordCharacter(char32_t c);

} // namespace pictavo::term
