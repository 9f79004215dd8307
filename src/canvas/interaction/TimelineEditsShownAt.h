#pragma once

#include "document/payload/SharedAnnotations.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

struct Annotation;

// What the canvas draws of its annotations at the video time, compared across an edit of bars
// in time (a trim, a move, a fade, a keyframe's time, a ripple): when that stayed the same, the
// canvas needs no repaint for the edit. The display window, the keyframe times and the source
// range are not drawn themselves; they decide whether an annotation shows at t, its state there
// and its fade. `t` none: no video time, every annotation drawn as stored.
namespace TimelineEdits {

// Whether `after` shows at t as `before` did: hidden at t both times, or drawn with the same
// look (the keyframed state at t with the fade's opacity, every other field as stored).
// `selected`: the selection's handles follow it even where it is hidden. `asStored`: it is
// drawn without its keyframes (they are being edited).
bool sameLookAt(const Annotation &before, const Annotation &after, std::optional<double> t,
                bool selected, bool asStored);

// The same over two states of the whole list, which the caller has made sure kept its length,
// the selection and the card's place: every annotation shows as it did. One that masks, clips
// or knocks out others counts as changed whenever it changed at all, hidden or not.
// `drawnAsStored`: the annotation drawn without its keyframes. An entry both lists share is
// unchanged and not looked at.
bool sameCanvasAt(const SharedAnnotations &before, const SharedAnnotations &after,
                  std::optional<double> t, const std::set<std::int64_t> &selection,
                  std::optional<std::int64_t> drawnAsStored);
// As above against a list that shares nothing with `before` (a new list was stored).
bool sameCanvasAt(const SharedAnnotations &before, const std::vector<Annotation> &after,
                  std::optional<double> t, const std::set<std::int64_t> &selection,
                  std::optional<std::int64_t> drawnAsStored);

} // namespace TimelineEdits
} // namespace pictavo
