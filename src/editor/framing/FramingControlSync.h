#pragma once

namespace pictavo {

class FramingInspector;

// Brings the framing inspector's controls in step with the card of the canvas it edits: the
// inspector's background pass decides every value, and only widgets that differ are written.
// Reads the canvas only; returns how many widgets changed (0 without a canvas).
int syncFramingControls(FramingInspector &inspector);

} // namespace pictavo
