#pragma once

#include "document/presets/FramingPreset.h"

namespace pictavo {

// The framings a document without a saved framing opens with.
namespace BuiltInFramings {

// No background and no card decoration: the capture as it is, centred.
FramingPreset neutralFraming(bool autoBalance);
// A new blank canvas: the same with a transparent background.
FramingPreset blankCanvasFraming();

} // namespace BuiltInFramings

} // namespace pictavo
