#pragma once

#include <cstdint>

namespace pictavo {

class CanvasView;

// Keyframe edits of a view that the editor's timeline and the keyframe commands share.
namespace CanvasViewKeyframes {

// Removes keyframe `key` of annotation `index` with an undo record, redraws and tells the
// inspector; the last keyframe takes the loop with it. Indices outside the annotations or their
// keyframes change nothing and record nothing.
void deleteKeyframe(CanvasView &view, std::int64_t index, std::int64_t key);

} // namespace CanvasViewKeyframes
} // namespace pictavo
