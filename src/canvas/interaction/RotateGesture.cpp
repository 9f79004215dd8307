/*
 * Rotates annotations from the angle between a centre and the pointer. A group press stores
 * copies, pivot and starting angle in a drag record, and each step turns those copies by the
 * difference, so rounding does not build up. The single knob instead sets the rotation outright.
 */
#include "canvas/interaction/RotateGesture.h"

#include "canvas/interaction/GestureMath.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/state/CanvasDocument.h"
#include "document/transform/AnnotationTransform.h"

#include <cmath>

namespace pictavo {

using gesture_math::angleFromUp;
using gesture_math::stepped;

// At a view scale of 2 the knob sits 16 document points above the box and its reach is 5.5. The
// undo step is recorded only after a hit, so a miss leaves no trace.
bool RotateGesture::pressGroup(const QRectF &box, QPointF p) {
    const double s = p_.viewScale();
    const QPointF knob(box.center().x(), box.top() - 32 / s);
    if (std::hypot(p.x() - knob.x(), p.y() - knob.y()) > 11 / s)
        return false;
    p_.doc_.recordUndo();
    drag::GroupRotate m{p_.selectedOriginals(false), box.center(), 0};
    // Subtracting this angle later prevents a jump when the knob is caught off its middle: caught
    // at 4 degrees and dragged to 34, the group turns by 30.
    m.startAngle = angleFromUp(p, m.pivot);
    p_.arm(std::move(m));
    p_.dragStartPoint_ = p;
    return true;
}

void RotateGesture::step(const drag::GroupRotate &m, const PointerEvent &e) {
    const double angle = stepped(angleFromUp(e.doc, m.pivot) - m.startAngle, e.shift);
    drag::Originals changed;
    for (const auto &[i, a] : m.originals)
        changed.emplace(i, AnnotationTransform::rigidRotated(a, m.pivot, angle));
    p_.writeOriginals(changed);
    if (p_.onStyleLiveUpdate)
        p_.onStyleLiveUpdate();
}

void RotateGesture::stepKnob(std::size_t index, const Annotation &original, const PointerEvent &e) {
    Annotation a = original;
    // The centre comes from the annotation as it was at the press, so it stays put while the
    // annotation turns.
    a.rotation = stepped(angleFromUp(e.doc, AnnotationGeometry::rotationCenter(original)), e.shift);
    p_.doc_.replaceAnnotation(index, std::move(a));
    if (p_.onStyleLiveUpdate)
        p_.onStyleLiveUpdate();
}

} // namespace pictavo
