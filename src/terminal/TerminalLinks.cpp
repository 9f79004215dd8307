// Links under a cell: runs of cells that carry the same OSC 8 hyperlink payload.
#include "terminal/Buffer.h"
#include "terminal/BufferLine.h"
#include "terminal/Terminal.h"

#include <algorithm>

namespace pictavo::term {

namespace {

// Takes the smaller of the two counts, so a lookup stays within cells the line holds and columns
// the terminal has.
std::int64_t lineLength(const BufferLine &line, std::int64_t cols) {
    return std::min(cols, line.count());
}

// The right half of a wide character.
bool isSpacer(const BufferLine &line, std::int64_t col) {
    // The col > 0 test has to come first, as it guards the read of the cell to the left.
    return col > 0 && line[col].code() == 0 && line[col - 1].width() == 2;
}

} // namespace

// The row counts from the top of the ring, and one outside it gives no code. A column outside the
// line is moved to the nearest cell instead.
std::optional<std::uint16_t> Terminal::payloadCode(Position at, Buffer &in) {
    auto &lines = in.lines();
    if (at.row < 0 || at.row >= lines.count())
        return std::nullopt;
    const BufferLine &line = lines[at.row];
    const std::int64_t length = lineLength(line, cols);
    if (length == 0)
        return std::nullopt;
    const std::int64_t col = std::clamp<std::int64_t>(at.col, 0, length - 1);
    if (line[col].hasPayload())
        return line[col].payloadAtom().code;
    // A right half without a payload answers with the code of its left half, so a link run is not
    // broken inside a wide character.
    if (isSpacer(line, col) && line[col - 1].hasPayload())
        return line[col - 1].payloadAtom().code;
    return std::nullopt;
}

// Widens from the given cell to both sides while the neighbours carry the same code, within one
// row only. The range is half open: with the code on columns 3 to 6 and a lookup at 5, start stops
// at 3 and end at 7.
std::optional<LinkMatch> Terminal::explicitLinkMatch(Position at, Buffer &in) {
    const auto code = payloadCode(at, in);
    if (!code)
        return std::nullopt;
    const BufferLine &line = in.lines()[at.row];
    const std::int64_t length = lineLength(line, cols);
    if (length == 0)
        return std::nullopt;
    auto sameCode = [&](std::int64_t c) { return payloadCode(Position{c, at.row}, in) == code; };
    std::int64_t start = at.col;
    while (start > 0 && sameCode(start - 1))
        --start;
    std::int64_t end = at.col;
    while (end < length && sameCode(end))
        ++end;
    auto payload = getPayload(line[std::min(at.col, length - 1)]);
    if (!payload)
        payload = getPayload(line[std::clamp<std::int64_t>(at.col - 1, 0, length - 1)]);
    if (!payload)
        return std::nullopt;
    auto target = parseHyperlinkPayload(*payload);
    if (!target)
        return std::nullopt;
    LinkMatch match;
    match.text = std::move(*target);
    match.row = at.row;
    match.range = {start, end};
    match.isExplicit = true;
    match.rowRanges = {{at.row, match.range}};
    return match;
}

std::optional<LinkMatch> Terminal::linkMatch(LinkLookupLocation at, LinkLookupMode mode) {
    Position p = at.position;
    // Screen rows count from the viewport's first line: with yDisp 100, screen row 5 becomes ring
    // row 105.
    if (at.kind == LinkLookupLocation::Kind::screen)
        p.row += buffer->yDisp();
    const std::int64_t count = buffer->lines().count();
    if (count == 0)
        return std::nullopt;
    // Relies on the empty-ring return above, since clamp needs an upper bound that is not below
    // the lower one.
    p.row = std::clamp<std::int64_t>(p.row, 0, count - 1);
    p.col = std::clamp<std::int64_t>(p.col, 0, cols - 1);
    if (auto match = explicitLinkMatch(p, *buffer))
        return match;
    (void)mode; // implicit links in the text are not found yet
    return std::nullopt;
}

std::optional<std::string> Terminal::link(LinkLookupLocation at, LinkLookupMode mode) {
    auto match = linkMatch(at, mode);
    if (!match)
        return std::nullopt;
    return std::move(match->text);
}

} // namespace pictavo::term
