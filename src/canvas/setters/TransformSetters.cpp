/*
 * Writes rotation, yaw, pitch, pivot and flips into the selected annotations. Setters of absolute
 * values reject bad input, commit a running text edit, then go through SelectionStyle::apply; the
 * angles are also passed on to keyframes. Setting a rotation with several annotations selected may
 * instead become a rigid turn, which bypasses apply and so handles undo, redisplay and
 * notification itself.
 */
#include "canvas/setters/TransformSetters.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/setters/KeyframePropagation.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StyleToolSets.h"
#include "document/transform/AnnotationTransform.h"

#include <QRectF>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace pictavo::TransformSetters {

namespace {

bool turns(const Annotation &a) {
    return StyleToolSets::transformable(a.tool);
}

// The selected indices inside the list, ascending.
std::vector<std::size_t> validSelection(const CanvasDocument &doc) {
    std::vector<std::size_t> out;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < doc.annotations().size())
            out.push_back(std::size_t(i));
    return out;
}

void commitRunningText(SelectionStyle &s) {
    if (s.session())
        s.session()->commitEditingToSelectionForHiddenAttr();
}

// One transform field on the annotations and in their static keyframes.
void setTransform(SelectionStyle &s, double Annotation::*field, double AnimKeyframe::*key,
                  double value) {
    s.apply(true, [=](Annotation &a) {
        if (turns(a))
            a.*field = value;
    });
    // Runs after the fields are written, as a separate step, because the lambda above touches only
    // the annotation's own field.
    KeyframePropagation::propagateStaticFieldToKeys(s.document(), value, key);
}
} // namespace

void setShapeRotation(SelectionStyle &s, double radians) {
    if (SelectionStyle::rejects({radians}))
        return;
    // Must precede reading the selection, since the commit can change both the selection and the
    // list.
    commitRunningText(s);
    const CanvasDocument &doc = s.document();
    const std::vector<std::size_t> selected = validSelection(doc);
    if (selected.size() > 1) {
        for (std::size_t i : selected) {
            const Annotation &a = doc.annotations()[i];
            if (a.points.empty() && turns(a)) {
                // The first match sets the angle for the whole group: at 30 degrees with 90
                // requested, everything turns by 60.
                rotateSelectionRigid(s, (radians - a.rotation) * 180 / std::numbers::pi);
                return;
            }
        }
    }
    setTransform(s, &Annotation::rotation, &AnimKeyframe::rotation, radians);
}

void setShapeYaw(SelectionStyle &s, double radians) {
    if (SelectionStyle::rejects({radians}))
        return;
    commitRunningText(s);
    setTransform(s, &Annotation::yaw, &AnimKeyframe::yaw, radians);
}

void setShapePitch(SelectionStyle &s, double radians) {
    if (SelectionStyle::rejects({radians}))
        return;
    commitRunningText(s);
    setTransform(s, &Annotation::pitch, &AnimKeyframe::pitch, radians);
}

void setRotationPivot(SelectionStyle &s, double x, double y) {
    if (SelectionStyle::rejects({x, y}))
        return;
    commitRunningText(s);
    s.apply(true, [=](Annotation &a) {
        if (!turns(a))
            return;
        a.rotationPivotX = x;
        a.rotationPivotY = y;
    });
}

void rotateSelection(SelectionStyle &s, double delta) {
    if (SelectionStyle::rejects({delta}))
        return;
    s.apply(true, [=](Annotation &a) {
        const double r = a.rotation + delta;
        // Going through sine and cosine wraps the sum: 3 + 1 = 4 becomes about -2.28.
        a.rotation = std::atan2(std::sin(r), std::cos(r));
    });
}

void flipSelection(SelectionStyle &s, bool horizontal) {
    s.apply(true, [=](Annotation &a) {
        // Toggles each annotation separately, so a mixed selection stays mixed.
        if (horizontal)
            a.flipH = !a.flipH;
        else
            a.flipV = !a.flipV;
    });
}

void rotateSelectionRigid(SelectionStyle &s, double degrees) {
    if (SelectionStyle::rejects({degrees}))
        return;
    CanvasDocument &doc = s.document();
    const std::vector<std::size_t> selected = validSelection(doc);
    // An empty selection must stop here, as bounds would hold no value to take a centre from.
    if (selected.empty() || std::abs(degrees) <= 1e-4)
        return;
    const double angle = degrees * std::numbers::pi / 180;
    std::optional<QRectF> bounds;
    // The pivot is fixed before anything turns: boxes spanning x 0 to 10 and 30 to 50 share centre
    // x 25.
    for (std::size_t i : selected) {
        const QRectF b = AnnotationGeometry::annotationBounds(doc.annotations()[i]);
        bounds = bounds ? bounds->united(b) : b;
    }
    const QPointF pivot = bounds->center();
    // The snapshot has to be taken before the first replacement to hold the unturned state.
    if (!doc.coalescingEdit)
        doc.recordUndo();
    for (std::size_t i : selected)
        doc.replaceAnnotation(
            i, AnnotationTransform::rigidRotated(doc.annotations()[i], pivot, angle));
    s.requestRedisplay();
    // The selected indices are unchanged, so setSelection would not notify; observers are told
    // directly.
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
}

} // namespace pictavo::TransformSetters
