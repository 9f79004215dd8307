#pragma once

#include <cstdint>
#include <functional>

namespace pictavo {

class CanvasView;

// Keyframe edits of a view that the editor's timeline and the keyframe commands share.
namespace CanvasViewKeyframes {

// Removes keyframe `key` of annotation `index` with an undo record, redraws and tells the
// inspector; the last keyframe takes the loop with it. Indices outside the annotations or their
// keyframes change nothing and record nothing.
void deleteKeyframe(CanvasView &view, std::int64_t index, std::int64_t key);

// Runs `write`, an edit of annotation `index`'s easing alone (KeyframeEasing's writes, undo steps
// included), and redraws what the new timing moved (CanvasView::refreshRetimedAnnotation). The
// inspector is not told: it shows no value easing changes. False when `write` wrote nothing.
bool retime(CanvasView &view, std::int64_t index, const std::function<bool()> &write);

} // namespace CanvasViewKeyframes
} // namespace pictavo
