#pragma once

#include "terminal/core/LinkDetection.h"
#include "terminal/view/RowBuilder.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::term {

class HostLock;
class Terminal;

// A link resolved from a click: its URL and the parameters of its hyperlink sequence.
struct LinkTarget {
    std::string link;
    std::map<std::string, std::string> params;

    bool operator==(const LinkTarget &) const = default;
};

// Which link a click opens, and which rows a change of the hover highlight redraws.
struct LinkClick {
    using Highlight = std::optional<std::vector<LinkRowRange>>;

    // The stored text of a hyperlink: "key=value:key=value;URI". No value without a ";"; items
    // that are not exactly a key and a value are ignored; text after a second ";" is dropped.
    static std::optional<LinkTarget> urlAndParamsFrom(std::string_view payload);

    // Whether `match` is clickable now: in the hover modes only the highlighted link (the
    // modifier mode also wants the modifier), in the always modes any explicit link.
    static bool linkVisibleForClick(LinkHighlightMode mode, const LinkMatch &match,
                                    bool hasCommandModifier, const Highlight &highlight);

    // The link at a buffer position (`row` counts from the top of the ring): the hyperlink's
    // own URL and parameters when it has readable ones, else the matched text.
    static std::optional<LinkTarget> linkForClick(Terminal &terminal, HostLock &lock,
                                                  Position position, bool hasCommandModifier,
                                                  LinkHighlightMode mode,
                                                  const Highlight &highlight);

    // Records the rows of both highlights that are on screen as damaged, each once. The caller
    // holds the host lock and then asks for a display.
    static void invalidateLinkHighlight(Terminal &terminal, const Highlight &oldRange,
                                        const Highlight &newRange);
};

} // namespace pictavo::term
