/*
 * Draws a selection band between the press point and the pointer, and turns it into a selection on
 * release. The band and its start point are stored in the controller.
 */
#include "canvas/interaction/RubberBandGesture.h"

#include "canvas/interaction/GestureMath.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/state/CanvasDocument.h"

namespace pictavo {

void RubberBandGesture::press(const PointerEvent &e) {
    p_.doc_.setCardSelected(false);
    p_.doc_.setSelection({});
    p_.arm(drag::Marquee{});
    p_.dragStartPoint_ = e.doc;
    p_.marqueeRect_.reset();
    p_.redraw();
}

void RubberBandGesture::step(const PointerEvent &e) {
    p_.marqueeRect_ = gesture_math::spanned(p_.dragStartPoint_, e.doc);
}

// QRectF::intersects() is false for a rectangle without width or height, so a perfectly straight
// band selects nothing, and merely sharing an edge does not count either. Locked annotations are
// selected too.
void RubberBandGesture::release() {
    std::set<std::int64_t> touched;
    const auto &list = p_.doc_.annotations();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (AnnotationGeometry::annotationBounds(list[i]).intersects(*p_.marqueeRect_))
            touched.insert(std::int64_t(i));
    p_.doc_.setSelection(p_.hitTester().expandToGroups(touched));
}

} // namespace pictavo
