#pragma once

#include "terminal/support/Position.h"

#include <optional>
#include <string>

namespace pictavo::term {

class HostLock;
class Terminal;

// The hyperlink carried by a cell of the active buffer (`row` counts its lines from the top of
// the ring). The right half of a double-width character answers with the character's link.
struct LinkPayload {
    static std::optional<std::string> at(Terminal &terminal, HostLock &lock, Position position);
    // The caller holds the host lock.
    static std::optional<std::string> atLocked(Terminal &terminal, Position position);
};

} // namespace pictavo::term
