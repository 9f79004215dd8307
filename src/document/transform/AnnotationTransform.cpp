/*
 * Moves, turns and scales annotations by copying the input, changing fields of the copy and
 * returning it; resyncShapeBBox instead writes to its argument. The operations differ in which
 * fields take part: positions are mapped as points, tangents take only the factor, and some fields
 * depend on the tool or on a marker value. The small helpers at the top hold the rules they share.
 * Fields are listed by hand in each operation, so a new geometric field has to be considered in
 * each one.
 */
#include "document/transform/AnnotationTransform.h"

#include "core/PVKeyframes.h"
#include "document/Annotation.h"
#include "foundation/geometry/BoundingBox.h"

#include <cmath>

namespace pictavo {

namespace {

// In radians, compared with the absolute angle, so the limit holds for turns either way.
constexpr double minRotation = 0.00001;

// The comparison is exact: a tail base at (0, 0.001) counts as set and moves.
bool isUnset(QPointF p) {
    return p.x() == 0 && p.y() == 0;
}

template <class F> void eachPosition(std::vector<QPointF> &points, F f) {
    for (QPointF &p : points)
        p = f(p);
}

// Tools whose own `rotation` turns with a group when they have no points to rotate.
bool takesRotation(Tool t) {
    switch (t) {
    case Tool::select:
    case Tool::blur:
    case Tool::crop:
    case Tool::pen:
        return false;
    default:
        return true;
    }
}

} // namespace

Annotation AnnotationTransform::offset(const Annotation &a, double dx, double dy,
                                       bool includeKeys) {
    Annotation r = a;
    const QPointF d(dx, dy);
    const auto move = [d](QPointF p) { return p + d; };
    // Keyframe centres are positions of their own, so without includeKeys they stay while the rest
    // of the annotation moves.
    if (includeKeys)
        for (AnimKeyframe &k : r.animKeys) {
            k.cx += dx;
            k.cy += dy;
        }
    r.start += d;
    r.end += d;
    eachPosition(r.points, move);
    eachPosition(r.shapeAnchors, move);
    for (VectorSubpath &sp : r.vectorSubpaths)
        eachPosition(sp.anchors, move);
    if (r.tool == Tool::magnifier && r.magScope) {
        r.magMonitorStart += d;
        r.magMonitorEnd += d;
    }
    if (r.tool == Tool::callout) {
        r.calloutTail += d;
        if (!isUnset(r.calloutTailBase1))
            r.calloutTailBase1 += d;
        if (!isUnset(r.calloutTailBase2))
            r.calloutTailBase2 += d;
    }
    return r;
}

// In contrast to offset, the tool is not consulted, and the tail itself, like its bases, stays put
// at exactly (0, 0).
Annotation AnnotationTransform::shiftAnnotation(const Annotation &a, QPointF by) {
    Annotation r = a;
    r.start += by;
    r.end += by;
    eachPosition(r.points, [by](QPointF p) { return p + by; });
    for (QPointF *p : {&r.calloutTail, &r.calloutTailBase1, &r.calloutTailBase2})
        if (!isUnset(*p))
            *p += by;
    return r;
}

Annotation AnnotationTransform::rigidRotated(const Annotation &a, QPointF pivot, double angle) {
    if (std::abs(angle) <= minRotation)
        return a;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const auto rotate = [&](QPointF q) {
        const QPointF v = q - pivot;
        return pivot + QPointF(c * v.x() - s * v.y(), s * v.x() + c * v.y());
    };
    Annotation r = a;
    // Start and end move by the same vector, so the box keeps its size and stays upright. With
    // start (0, 0), end (4, 2), pivot (0, 0) and a quarter turn, the centre (2, 1) goes to (-1,
    // 2); the travel (-3, 1) gives start (-3, 1) and end (1, 3).
    const QPointF centre = (a.start + a.end) / 2;
    const QPointF travel = rotate(centre) - centre;
    r.start += travel;
    r.end += travel;
    // Either the points or the tool's rotation take the angle, not both. A tool that takesRotation
    // refuses and that has no points only travels.
    if (!r.points.empty())
        eachPosition(r.points, rotate);
    else if (takesRotation(r.tool))
        r.rotation += angle;
    return r;
}

Annotation AnnotationTransform::scaleAnnotation(const Annotation &a, double factor,
                                                QPointF translate) {
    Annotation r = a;
    const double s = factor;
    // With factor 2 and translate (10, 0), the position (3, 4) becomes (16, 8), while the tangent
    // (3, 4) becomes (6, 8).
    const auto map = [&](QPointF p) { return translate + s * p; };
    const auto scale = [s](QPointF v) { return s * v; };

    r.start = map(r.start);
    r.end = map(r.end);
    eachPosition(r.points, map);
    eachPosition(r.shapeAnchors, map);
    for (VectorSubpath &sp : r.vectorSubpaths) {
        eachPosition(sp.anchors, map);
        eachPosition(sp.tangents, scale);
        eachPosition(sp.tangentsIn, scale);
    }
    r.calloutTail = map(r.calloutTail);
    if (!isUnset(r.calloutTailBase1))
        r.calloutTailBase1 = map(r.calloutTailBase1);
    if (!isUnset(r.calloutTailBase2))
        r.calloutTailBase2 = map(r.calloutTailBase2);
    if (r.tool == Tool::magnifier && r.magScope) {
        r.magMonitorStart = map(r.magMonitorStart);
        r.magMonitorEnd = map(r.magMonitorEnd);
    }
    eachPosition(r.curveTangents, scale);
    eachPosition(r.shapeTangents, scale);

    for (double *len : {&r.lineWidth, &r.fontSize, &r.cornerRadius, &r.pointRadius,
                        &r.calloutTailWidth, &r.outlineWidth, &r.outline2Width})
        *len *= s;
    // Non-positive and negative values here are markers ("none", "default"), not lengths.
    if (r.widthEnd > 0)
        r.widthEnd *= s;
    if (r.textWrapWidth > 0)
        r.textWrapWidth *= s;
    // Zero is a length here and negative is the marker; scaling a marker of -1 by 2 would turn it
    // into -2.
    if (r.textBoxPadX >= 0)
        r.textBoxPadX *= s;
    if (r.textBoxPadY >= 0)
        r.textBoxPadY *= s;
    // The radii are scaled only as a complete set of four, and each is tested by itself, so a
    // negative one keeps its marker beside scaled neighbours.
    if (r.cornerRadii.size() == 4)
        for (double &radius : r.cornerRadii)
            if (radius >= 0)
                radius *= s;
    if (r.tool == Tool::counter)
        r.counterScale *= s;
    return r;
}

// Subpath anchors take precedence over shapeAnchors, which are read only when there are no
// subpaths. Tangents do not enter the box.
void AnnotationTransform::resyncShapeBBox(Annotation &a) {
    std::vector<QPointF> anchors;
    if (!a.vectorSubpaths.empty()) {
        for (const VectorSubpath &sp : a.vectorSubpaths)
            anchors.insert(anchors.end(), sp.anchors.begin(), sp.anchors.end());
    } else {
        anchors = a.shapeAnchors;
    }
    const auto box = BoundingBox::of(anchors);
    if (!box)
        return;
    a.start = box->topLeft();
    a.end = box->bottomRight();
}

std::optional<std::size_t>
AnnotationTransform::nearestKeyIndex(const std::vector<AnimKeyframe> &keys, double t, double tol) {
    // One time per key in the same order, so the index found in times is also the index in keys.
    std::vector<double> times;
    times.reserve(keys.size());
    for (const AnimKeyframe &k : keys)
        times.push_back(k.t);
    return PVKeyframes::nearestIndex(times, t, tol);
}

} // namespace pictavo
