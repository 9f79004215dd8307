#pragma once

#include "document/payload/FrameStyle.h"

#include <cstdint>
#include <optional>

namespace pictavo {

class CanvasDocument;

// Window and device frames baked into the selected image objects, and balancing an image
// object's frame to the part of its picture with even margins.
namespace ObjectFraming {

// Frames every selected image object in `style` (none removes the frame), always from the
// unframed picture the object keeps, so frames never nest and removing one restores the original
// bytes. `colorIndex` picks the device finish; none keeps each object's own. Each framed object
// loses its balance crop and takes its new picture's aspect. One undo step, kept only when an
// object changed. True when one did.
bool setObjectFrame(CanvasDocument &doc, FrameStyle style, std::optional<std::int64_t> colorIndex);

enum class BalanceResult {
    changed,
    unchanged,       // already in that state, or no selection
    notImageObject,  // the selection is not an image object with a readable picture
    alreadyBalanced, // the picture's margins are already even
};

// Balancing on shrinks the object's rectangle to the picture's evenly-margined part at the same
// scale (remembering the part); off grows it back to the whole picture. One undo step when
// something changed. The picture itself is never changed.
BalanceResult setImageBalance(CanvasDocument &doc, bool on);

} // namespace ObjectFraming
} // namespace pictavo
