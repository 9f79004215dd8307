#pragma once

#include <cstdint>

namespace pictavo::term {

class Terminal;

// Pictures a program draws among the text (Sixel and inline images, not graphics-protocol
// placements, which their own store budgets) stay on the lines they cover, one strip a line.
// Drawn again and again in place, or left far back in the scrollback, they would pile up without
// end: their bytes, over both buffers, are held to the terminal's image budget. The oldest strips
// off the screen go first; only when that is not enough the oldest on it (drawn in place, those
// lie under newer ones).
struct PictureBudget {
    // The bytes the picture strips on the lines of both buffers take.
    static std::int64_t totalBytes(Terminal &t);
    // Drops strips, as above, until the total fits the budget.
    static void enforce(Terminal &t);
};

} // namespace pictavo::term
