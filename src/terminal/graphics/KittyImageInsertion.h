#pragma once

#include "terminal/core/OscRecords.h"
#include "terminal/graphics/KittyImageStrip.h"

#include <functional>
#include <memory>

namespace pictavo::term {

class Terminal;

// Places a picture at the cursor the way a host's image creation must: sizes it from the
// requests (those of the terminal's placement context while one is set), records the placement
// when the context names an image and a placement, cuts it into strips one cell high, attaches
// one strip per line with a line feed after each (the column is kept), and with a placement
// context of cursor policy 0 that is not relative leaves the cursor after the picture.
struct KittyImageInsertion {
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    ImageSizeRequest width;
    ImageSizeRequest height;
    bool preserveAspectRatio = true;
    // Cell size in points, and the screen's scale (pixels per point).
    double cellWidth = 8;
    double cellHeight = 16;
    double scale = 1;
    // Makes the strip image; the terminal keeps it on its line.
    std::function<std::shared_ptr<TerminalImage>(std::int64_t width, std::int64_t height,
                                                 std::int64_t col, std::int64_t stripIndex,
                                                 const KittyImageStrip::Placement &)>
        makeStrip;

    struct Result {
        std::int64_t width = 0, height = 0; // points
        std::int64_t cols = 0, rows = 0;
    };
    Result insert(Terminal &terminal) const;
};

} // namespace pictavo::term
