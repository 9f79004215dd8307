#pragma once

#include <cstdint>

namespace pictavo::term {

class Terminal;

// Every picture a program leaves in a terminal counts against one byte budget (the terminal's
// image budget): the strips on the lines of both buffers (Sixel pictures, inline images and
// graphics-protocol placements, one strip a line) and the graphics protocol's stored images.
// Drawn again and again in place, placed over and over, or left far back in the scrollback, they
// would otherwise pile up without end. What is not in use goes first (strips and placements off
// the screen, stored images no placement shows), oldest first across all kinds; only when that
// is not enough the oldest in use (drawn in place, those lie under newer ones). A placement goes
// as a whole, all its strips and its record.
struct PictureBudget {
    // The bytes every picture of the terminal takes, as the budget counts them.
    static std::int64_t totalBytes(Terminal &t);
    // Drops pictures, as above, until the total fits the budget.
    static void enforce(Terminal &t);
};

} // namespace pictavo::term
