#pragma once

#include <QPointF>
#include <cstddef>
#include <optional>
#include <vector>

namespace pictavo {

struct Annotation;
struct AnimKeyframe;

// Rigid moves, rotations and scales of annotations, as pure functions returning a changed
// copy. Positions (start, end, points, anchors, callout tail, magnifier source region,
// keyframe centres) move; relative vectors (tangents) and lengths only scale. A callout tail
// base at exactly (0, 0) means "not set" and never moves.
struct AnnotationTransform {
    // Moves by (dx, dy); keyframe centres move too when `includeKeys` is set.
    static Annotation offset(const Annotation &a, double dx, double dy, bool includeKeys);
    // The shift of a crop: start, end, points and the set callout tail points of every tool.
    static Annotation shiftAnnotation(const Annotation &a, QPointF by);
    // Rotation of a group member about `pivot`: its box travels with its centre without
    // turning; points rotate, or else the tool's own `rotation` takes the angle. Angles of
    // 1e-5 radians or less change nothing.
    static Annotation rigidRotated(const Annotation &a, QPointF pivot, double angle);
    // Every position p becomes translate + factor x p; tangents and lengths scale by factor,
    // marker values (non-positive wrap width, negative paddings, ...) stay.
    static Annotation scaleAnnotation(const Annotation &a, double factor, QPointF translate);
    // Resets start and end to the bounding box of the subpath anchors (or else the shape
    // anchors); unchanged without anchors.
    static void resyncShapeBBox(Annotation &a);
    // The keyframe nearest to time `t` within `tol` seconds.
    static std::optional<std::size_t> nearestKeyIndex(const std::vector<AnimKeyframe> &keys,
                                                      double t, double tol);
};

} // namespace pictavo
