#pragma once

#include "terminal/support/Position.h"
#include "terminal/view/LinkClick.h"

#include <mutex>
#include <optional>

namespace pictavo::term {

class RowBuilder;
class Terminal;

// The link under the pointer: highlighted while the row builder's mode asks for it (always in
// `hover`, with the modifier held in `hoverWithModifier`, never in the `always` modes, which
// mark links by themselves). The highlight lives in the row builder, read while rows are built.
struct LinkHover {
    // The highlight for a pointer at `position` (a buffer position; none when the pointer left
    // the view). The caller holds the host lock.
    static LinkClick::Highlight rangesAt(Terminal &terminal, LinkHighlightMode mode,
                                         std::optional<Position> position, bool commandHeld);

    // Moves the highlight to `position`: stores the new ranges in `rows` under `rowLock` and
    // damages the on-screen rows of the old and the new highlight. False when the highlight
    // stays as it was; the caller then has nothing to redraw. The caller holds the host lock.
    static bool update(Terminal &terminal, RowBuilder &rows, std::recursive_mutex &rowLock,
                       std::optional<Position> position, bool commandHeld);
};

} // namespace pictavo::term
