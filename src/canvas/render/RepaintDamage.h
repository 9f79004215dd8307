#pragma once

#include "canvas/render/PaintReachCache.h"
#include "document/payload/SharedAnnotations.h"

#include <QRectF>
#include <optional>
#include <vector>

namespace pictavo {

// Which part of the canvas an edit of annotations can have changed, so a view repaints that
// and keeps the rest of what it shows.
namespace RepaintDamage {

// A document area an edit may have changed, and the annotation whose old or new drawing it
// holds.
struct Area {
    QRectF rect;
    std::size_t index = 0;
};

// The document areas whose pixels may differ between two states of one list, found by the
// entries the states no longer share (an annotation written since is a new entry). One
// annotation added or taken away, the others kept as they were, damages its own area, at the
// index it has or had. Nothing when the whole canvas must be drawn again: the count changed
// otherwise, a changed annotation reaches beyond its own box (PaintReach) or clips or is
// clipped by another, or the list holds a picture of what lies elsewhere (a blur box, a
// magnifier, a smart-invert), which any change may alter. An empty list: no annotation
// changed. Reaches come from `reaches`, so an entry's is worked out once however many edits
// compare it.
std::optional<std::vector<Area>> between(const SharedAnnotations &before,
                                         const SharedAnnotations &after, PaintReachCache &reaches);

// The document areas whose pixels may differ at video time `t` after only the timing of
// annotation `index` of `list` changed (its keyframes' easing; `before` is it as it was): where
// it was drawn and where it is drawn now, its keyframes' pose at t (its stored pose when
// `asStored`, an annotation being dragged). Nothing when the whole canvas must be drawn again:
// by the rules of `between`, and also when a line jumps over others (its hops follow their
// places) or the annotation is a counter (numbers may follow places).
std::optional<std::vector<QRectF>> retimed(const std::vector<Annotation> &list, std::size_t index,
                                           const Annotation &before, double t, bool asStored);

} // namespace RepaintDamage
} // namespace pictavo
