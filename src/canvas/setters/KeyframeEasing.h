#pragma once

#include "document/KeyframeEase.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasDocument;
class SelectionStyle;

// The timing curves of keyframes: a cubic Bézier (x1, y1, x2, y2) of the segment that begins at
// a keyframe, or none for the curve of its preset.
namespace KeyframeEasing {

// The control points that draw the preset's curve.
std::array<double, 4> presetControlPoints(KeyframeEase ease);

// The keyframe's own control points; none for an index outside the list or the keyframes, or a
// keyframe that follows its preset.
std::optional<std::vector<double>> keyframeEaseCP(const CanvasDocument &doc, std::int64_t index,
                                                  std::int64_t key);
// Sets them (none: back to the preset), after one undo step when `recordingUndo`; nothing for
// indices that name no keyframe. The inspector is told to show the new curve.
void setKeyframeEaseCP(SelectionStyle &s, std::int64_t index, std::int64_t key,
                       const std::optional<std::vector<double>> &cp, bool recordingUndo);
// Sets the keyframe's preset and drops its own control points, after one undo step when
// `recordingUndo`; nothing for indices that name no keyframe.
void setKeyframeEase(SelectionStyle &s, std::int64_t index, std::int64_t key, KeyframeEase ease,
                     bool recordingUndo);

// The same two writes to the document alone (the undo step and the list's change handling
// included), for a caller that shows the new timing itself: no redraw, and the inspector is not
// told. False when nothing was written.
bool writeKeyframeEaseCP(CanvasDocument &doc, std::int64_t index, std::int64_t key,
                         const std::optional<std::vector<double>> &cp, bool recordingUndo);
bool writeKeyframeEase(CanvasDocument &doc, std::int64_t index, std::int64_t key, KeyframeEase ease,
                       bool recordingUndo);

} // namespace KeyframeEasing
} // namespace pictavo
