#pragma once

#include "document/Annotation.h"

#include <QPointF>
#include <optional>

namespace pictavo {

// One step of a handle drag of a single annotation: the annotation as it was when the drag
// began and the pointer give the reshaped annotation. Every step starts again from that start
// state, so rounding never accumulates and releasing at the press point gives the original back.
//
// Handle numbers: 0...7 the box (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, 4 top,
// 5 bottom, 6 left, 7 right middle); lines 0 start and 1 end, curves 2+ their controls, leaders
// their vertices; callout 4 tail tip and 5, 6 tail bases; counter 8 tail tip; scoped magnifier
// 8...11 monitor corners; 300+ curve, 400+ text-path points, 600+ their knobs; 700+ vector
// anchors and 800+ their knobs (even: out-direction, odd: in-direction shown mirrored).
namespace HandleStep {

// The opposite box handle of 0...7 (each corner faces the diagonal one, each edge middle the
// other edge middle).
int oppositeHandle(int handle);

// The point a handle drag keeps fixed, in document points (what the Shift and aspect rules
// measure from).
QPointF handleAnchor(const Annotation &a, int handle);

// Width over height of an image object: of its balance crop when it has one, else of its
// picture; none for anything else or an undecodable picture.
std::optional<double> imageAspect(const Annotation &a);

// The annotation `original` reshaped for `handle` dragged to `point` (document points).
// `contentScale` caps a text's font at 1000 / scale (20,000 at 0.05 or below). A non-finite
// point, or a step that would produce one, leaves the annotation unchanged.
Annotation applyHandle(const Annotation &original, int handle, QPointF point, double contentScale);

// A box handle of the text being typed in place: what the open editor takes, in view units
// (document size times max(contentScale, 0.05)); the anchor stays in document points.
struct EditorResize {
    bool wrapOnly = false; // an edge handle: only the wrap width and the anchor change
    double fontSize = 0;   // capped at 1000
    double wrapWidth = 0;
    QPointF anchor;
};
std::optional<EditorResize> dragEditHandle(const Annotation &original, int handle, QPointF point,
                                           double contentScale);

} // namespace HandleStep
} // namespace pictavo
