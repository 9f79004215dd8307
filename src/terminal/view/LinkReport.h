#pragma once

#include "terminal/support/Position.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pictavo::term {

class Terminal;

// Which links the view reports while the link modifier is held: none, only the links the
// program marked (OSC 8), or those and the links recognised in the text.
enum class LinkReporting : std::uint8_t { none, explicitOnly, implicit };

// The link last reported under the pointer.
struct ReportedLink {
    // The hyperlink's URI, or the text recognised as a link.
    std::string text;
    // Marked by the program (OSC 8) rather than recognised in the text.
    bool isExplicit = false;

    bool operator==(const ReportedLink &) const = default;
};

struct LinkReport {
    // The link at the buffer position `at` that `reporting` looks for; none with `none` or when
    // no link is there. The caller holds the host lock.
    static std::optional<ReportedLink> at(Terminal &terminal, LinkReporting reporting, Position at);
};

} // namespace pictavo::term
