/*
 * Turns a link lookup at one position into the text and origin to report; `none` returns before
 * the terminal is queried.
 */
#include "terminal/view/LinkReport.h"

#include "terminal/core/Terminal.h"

namespace pictavo::term {

std::optional<ReportedLink> LinkReport::at(Terminal &terminal, LinkReporting reporting,
                                           Position at) {
    if (reporting == LinkReporting::none)
        return std::nullopt;
    const LinkLookupMode mode = reporting == LinkReporting::explicitOnly
                                    ? LinkLookupMode::explicitOnly
                                    : LinkLookupMode::explicitAndImplicit;
    const auto match = terminal.linkMatch(LinkLookupLocation::inBuffer(at), mode);
    // A match with empty text counts as no link, so a reported link has text.
    if (!match || match->text.empty())
        return std::nullopt;
    return ReportedLink{match->text, match->isExplicit};
}

} // namespace pictavo::term
