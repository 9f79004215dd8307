/*
 * Decides whether a click opens a link and which target it gets, and marks rows for redrawing when
 * the highlight moves. A click looks up the match under the host lock, checks it against the
 * highlight mode, then prefers the cell's payload over the matched text.
 */
#include "terminal/view/LinkClick.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"
#include "terminal/view/LinkPayload.h"

#include <algorithm>
#include <set>

namespace pictavo::term {

namespace {

// The pieces are views into `text` and must not outlive it. "a::b" gives three pieces with
// keepEmpty and two without.
std::vector<std::string_view> split(std::string_view text, char separator, bool keepEmpty) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        const std::string_view piece =
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (keepEmpty || !piece.empty())
            pieces.push_back(piece);
        if (at == std::string_view::npos)
            return pieces;
        start = at + 1;
    }
}

} // namespace

std::optional<LinkTarget> LinkClick::urlAndParamsFrom(std::string_view payload) {
    // Empty pieces are kept so that a payload with no parameters, ";target", still has its link at
    // index 1.
    const auto pieces = split(payload, ';', true);
    if (pieces.size() < 2)
        return std::nullopt;
    LinkTarget target;
    for (std::string_view item : split(pieces[0], ':', false)) {
        const auto keyValue = split(item, '=', false);
        // "id=7:flag;target" gives id = 7 and link "target"; items without both a key and a value
        // are ignored, and a repeated key keeps its last value.
        if (keyValue.size() == 2)
            target.params[std::string(keyValue[0])] = std::string(keyValue[1]);
    }
    target.link = std::string(pieces[1]);
    return target;
}

bool LinkClick::linkVisibleForClick(LinkHighlightMode mode, const LinkMatch &match,
                                    bool hasCommandModifier, const Highlight &highlight) {
    switch (mode) {
    // Without hovering there is no highlight to compare with, so these two modes accept explicit
    // links only.
    case LinkHighlightMode::always:
        return match.isExplicit;
    case LinkHighlightMode::alwaysWithModifier:
        return hasCommandModifier && match.isExplicit;
    case LinkHighlightMode::hoverWithModifier:
        if (!hasCommandModifier)
            return false;
        break;
    case LinkHighlightMode::hover:
        break;
    }
    // In the hover modes the click counts only if the highlight covers exactly this match, row by
    // row and in the same order; a stale highlight of another link is refused.
    if (!highlight || highlight->size() != match.rowRanges.size())
        return false;
    return std::equal(highlight->begin(), highlight->end(), match.rowRanges.begin(),
                      [](const LinkRowRange &h, const LinkMatch::RowRange &m) {
                          return h.row == m.row && h.start == m.range.lower &&
                                 h.end == m.range.upper;
                      });
}

std::optional<LinkTarget> LinkClick::linkForClick(Terminal &terminal, HostLock &lock,
                                                  Position position, bool hasCommandModifier,
                                                  LinkHighlightMode mode,
                                                  const Highlight &highlight) {
    return lock.withLock([&]() -> std::optional<LinkTarget> {
        const auto match = terminal.linkMatch(LinkLookupLocation::inBuffer(position),
                                              LinkLookupMode::explicitAndImplicit);
        if (!match || !linkVisibleForClick(mode, *match, hasCommandModifier, highlight))
            return std::nullopt;
        // A payload that is absent or has no ';' falls through to the matched text, with no
        // parameters.
        if (match->isExplicit)
            if (const auto payload = LinkPayload::atLocked(terminal, position))
                if (auto target = urlAndParamsFrom(*payload))
                    return target;
        return LinkTarget{match->text, {}};
    });
}

void LinkClick::invalidateLinkHighlight(Terminal &terminal, const Highlight &oldRange,
                                        const Highlight &newRange) {
    // A set, so that a row in both the old and the new highlight is handled once.
    std::set<std::int64_t> rows;
    for (const Highlight *ranges : {&oldRange, &newRange})
        if (*ranges)
            for (const LinkRowRange &range : **ranges)
                rows.insert(range.row);
    const Buffer &buffer = terminal.activeBuffer();
    RenderMailbox &mailbox = *terminal.renderMailbox();
    for (const std::int64_t r : rows) {
        // Buffer row to viewport row: with yDisp 100, row 103 becomes 3. Rows scrolled out of view
        // need no redraw.
        const std::int64_t v = r - buffer.yDisp();
        if (v < 0 || v >= terminal.rows())
            continue;
        // The ranges are only widened, which preserves what is already pending. The first pair
        // holds buffer rows, the second viewport rows.
        mailbox.scrollInvariantStart = std::min(mailbox.scrollInvariantStart, r);
        mailbox.scrollInvariantEnd = std::max(mailbox.scrollInvariantEnd, r);
        mailbox.refreshStart = std::min(mailbox.refreshStart, v);
        mailbox.refreshEnd = std::max(mailbox.refreshEnd, v);
    }
}

} // namespace pictavo::term
