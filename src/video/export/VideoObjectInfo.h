#pragma once

#include "document/Annotation.h"
#include "document/payload/CanvasFraming.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// One video or GIF object of a canvas as the exports composite it: which annotation shows it,
// its file, its own annotations, the part of the media it plays and when it shows.
struct VideoObjectInfo {
    std::int64_t index = 0; // the annotation's index; key of the canvas's videoObjectFrames
    std::string path;
    std::vector<Annotation> nested; // the object's own annotations; empty for a plain object
    double srcIn = -1;              // below 0: no used range, the whole media loops
    double srcOut = 0;              // read only when srcIn >= 0
    double tIn = 0;                 // display window on the canvas timeline
    double tOut = -1;               // below 0: open-ended
    // The nested canvas's framing; none: the object's picture bare (no padding, corner, shadow).
    std::optional<CanvasFraming> framing;
};

} // namespace pictavo
