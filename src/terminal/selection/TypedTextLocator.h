#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::term {

class Terminal;

// Where on the grid the text that ends at the cursor lies (what the user has just typed and
// the terminal echoed), counted in UTF-16 units: the row segments that hold it, top row first,
// the text read from them, and whether the mapping is exact. Wide characters cover two cells
// but count their UTF-16 length; soft wraps are followed; a hard line break may be crossed when
// allowed and then stands for one unit read as a space.
struct CorvaneGridSlice {
    struct Segment {
        std::int64_t row = 0;   // buffer row, counted from the first line of the ring
        std::int64_t lower = 0; // columns [lower, upper)
        std::int64_t upper = 0;
        bool operator==(const Segment &) const = default;
    };
    std::string text; // UTF-8
    std::vector<Segment> segments;
    bool sawWide = false;
    // False when a hard break was crossed or the blank a wrapped wide character left was skipped.
    bool exact = true;
};

// The slice in view coordinates (origin at the bottom-left corner).
struct CorvaneTarget {
    struct Rect {
        double x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect &) const = default;
    };
    std::string text;
    std::vector<Rect> rects;
    bool exact = true;
};

// What the view knows when it turns a slice into rectangles.
struct CorvaneViewGeometry {
    double cellWidth = 0;
    double cellHeight = 0;
    double frameHeight = 0;
    std::int64_t displayOffset = 0; // the buffer row shown at the top
    std::int64_t rows = 0;
    bool wideRunNaturalFlow = false;
    bool inLiveResize = false;
    bool synchronizedOutput = false;
};

// The `utf16Count` units before the cursor, after first passing `skippingTrailing` units of
// trailing blanks; none when anything does not map cleanly. Reads the current buffer: run it
// with the terminal not being parsed.
std::optional<CorvaneGridSlice> corvaneGridSlice(Terminal &terminal, std::int64_t utf16Count,
                                                 std::int64_t skippingTrailing,
                                                 bool allowSyntheticBreaks);

// The slice's rectangles: none for segments off screen, and none at all while wide characters
// flow naturally, during a live resize or while output is synchronized. Without a cell size
// there is no target.
std::optional<CorvaneTarget> corvaneTarget(const std::optional<CorvaneGridSlice> &slice,
                                           const CorvaneViewGeometry &view);

} // namespace pictavo::term
