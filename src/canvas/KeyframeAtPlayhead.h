#pragma once

#include "document/Annotation.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pictavo {

class CanvasView;

// Keys made at the playhead: the add-keyframe button keys every selected annotation's pose, and
// a parameter's diamond switches that parameter between static and animated. Both act only
// where the playhead lies inside the annotation's time span.
namespace KeyframeAtPlayhead {

// A time within this of a span's ends still counts as inside it.
inline constexpr double rangeMargin = 0.001;
// A new key replaces an existing one closer than this.
inline constexpr double replaceTolerance = 0.03;

// The end of the annotation's span: `animTOut`, or `clipDuration` for an open-ended one.
double spanEnd(const Annotation &a, double clipDuration);
// Whether `t` lies in [animTIn − margin, end + margin].
bool insideSpan(const Annotation &a, double t, double clipDuration);
// Puts `key` into the list: it replaces the key closer than replaceTolerance (the nearest, the
// earlier of equals), else it is added and the list is stably sorted by time.
void placeKey(std::vector<AnimKeyframe> &keys, const AnimKeyframe &key);

// The annotation the inspector shows for the selection: the single valid selected index, else
// the lowest valid selected index; none for an empty or wholly stale selection.
std::optional<std::size_t> shownIndex(const std::vector<Annotation> &list,
                                      const std::set<std::int64_t> &selection);

// Keys the pose of every selected annotation whose span holds `t` (one undo step for the whole
// action whenever anything is selected), then redraws and tells the inspector.
void addKeyframeToSelection(CanvasView &view, double t);
// Switches parameter `name` of the shown annotation between static and animated at `t`, with
// one undo step; turning it on keys the annotation at `t`. Nothing, and no undo step, when the
// playhead lies outside the annotation's span.
void toggleParamKeyframe(CanvasView &view, const std::string &name, double t);

} // namespace KeyframeAtPlayhead
} // namespace pictavo
