#pragma once

#include <QPainterPath>
#include <optional>
#include <vector>

class QPainter;

namespace pictavo {

struct Annotation;

// Clip masks: an annotation clipped to another's outline, which may be clipped in turn.
namespace ClipMaskChain {

// At most this many outlines are followed, so a cycle of masks ends.
inline constexpr int maxDepth = 64;

// The mask's outline in document coordinates, or nothing when it has none (too small a box, an
// empty text or shape outline). Text masks use their glyph outlines; shape tools their shape;
// every other tool its box.
std::optional<QPainterPath> worldPath(const Annotation &mask);

// The outlines clipping `a`: its own mask first, then that mask's mask, and so on, the first
// annotation in `list` order with the wanted maskUID each time. An empty path in the list stands
// for a mask without an outline and clips everything away.
std::vector<QPainterPath> chainPaths(const Annotation &a, const std::vector<Annotation> &list);

// Intersects the painter's clip with every path in order; an empty path clips to nothing.
void apply(QPainter &p, const std::vector<QPainterPath> &paths);

} // namespace ClipMaskChain
} // namespace pictavo
