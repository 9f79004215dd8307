#pragma once

#include <vector>

namespace pictavo {

struct Annotation;
class CanvasDocument;

// Counters of one group share one look.
namespace CounterGroupStyle {

// Gives every counter of the representative's group (the representative's own entry included)
// the representative's style: what a style preset copies. Each keeps everything else, its
// place, tail, number, scale, identity, group, lock, masks, keyframes and rotation among it.
// Nothing happens unless the representative is a counter. True when a counter changed.
bool sync(std::vector<Annotation> &list, const Annotation &representative);
// The same on the document: each member that changes is stored on its own (the document's
// change observer runs once per changed member); records no undo step.
void sync(CanvasDocument &document, const Annotation &representative);

} // namespace CounterGroupStyle
} // namespace pictavo
