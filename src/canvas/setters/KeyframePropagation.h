#pragma once

#include "document/AnimKeyframe.h"

namespace pictavo {

class CanvasDocument;

namespace KeyframePropagation {

// Carries a new value of a keyframed transform field (rotation, yaw, pitch, opacity) into the
// keyframes of each selected animated annotation whose keyframes all hold the same value
// (within 1e-4): the field is not animated there, so it follows the new static value. A field
// that varies between keyframes keeps its animation. Each changed annotation is stored once;
// no undo step (the style change that set the value recorded it).
void propagateStaticFieldToKeys(CanvasDocument &document, double value,
                                double AnimKeyframe::*field);

} // namespace KeyframePropagation
} // namespace pictavo
