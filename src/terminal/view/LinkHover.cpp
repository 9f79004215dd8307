/*
 * Works out which cell ranges the pointer highlights and swaps them into the row builder. `update`
 * copies the mode under the row lock, queries the terminal through `rangesAt` with that lock
 * released, then takes it again to compare and store. Rows are damaged only after a real change.
 */
#include "terminal/view/LinkHover.h"

#include "terminal/core/Terminal.h"
#include "terminal/view/RowBuilder.h"

#include <algorithm>
#include <utility>

namespace pictavo::term {

LinkClick::Highlight LinkHover::rangesAt(Terminal &terminal, LinkHighlightMode mode,
                                         std::optional<Position> position, bool commandHeld) {
    const bool hovering = mode == LinkHighlightMode::hover ||
                          (mode == LinkHighlightMode::hoverWithModifier && commandHeld);
    if (!hovering || !position)
        return std::nullopt;
    const auto match = terminal.linkMatch(LinkLookupLocation::inBuffer(*position),
                                          LinkLookupMode::explicitAndImplicit);
    // A match without rows counts as no highlight, so a returned highlight holds at least one
    // range.
    if (!match || match->rowRanges.empty())
        return std::nullopt;
    std::vector<LinkRowRange> ranges;
    ranges.reserve(match->rowRanges.size());
    for (const LinkMatch::RowRange &r : match->rowRanges)
        ranges.push_back({r.row, r.range.lower, r.range.upper});
    return ranges;
}

namespace {

bool sameHighlight(const LinkClick::Highlight &a, const LinkClick::Highlight &b) {
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    // The four-iterator form yields false for lists of different lengths instead of reading past
    // the shorter one.
    return std::equal(a->begin(), a->end(), b->begin(), b->end(),
                      [](const LinkRowRange &x, const LinkRowRange &y) {
                          return x.row == y.row && x.start == y.start && x.end == y.end;
                      });
}

} // namespace

bool LinkHover::update(Terminal &terminal, RowBuilder &rows, std::recursive_mutex &rowLock,
                       std::optional<Position> position, bool commandHeld) {
    LinkClick::Highlight next;
    LinkHighlightMode mode;
    {
        std::lock_guard guard(rowLock);
        mode = rows.linkHighlightMode;
    }
    next = rangesAt(terminal, mode, position, commandHeld);
    LinkClick::Highlight previous;
    {
        // Comparing and storing share one hold of the lock, so `previous` is exactly the value
        // replaced. `next` is copied, not moved, because the damage step below still needs it.
        std::lock_guard guard(rowLock);
        if (sameHighlight(rows.linkHighlight, next))
            return false;
        previous = std::exchange(rows.linkHighlight, next);
    }
    LinkClick::invalidateLinkHighlight(terminal, previous, next);
    return true;
}

} // namespace pictavo::term
