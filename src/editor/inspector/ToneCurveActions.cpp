/*
 * Stores the document's tone curve and carries out the resets under the document and clip curves.
 * A reset straightens the curve widget, records an undo step, clears the stored curve, and ends
 * with the edited mark and the keyboard focus. The inspector's hooks are optional and are tested
 * before each call.
 */
#include "editor/inspector/ToneCurveActions.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/SelectionStyle.h"
#include "editor/inspector/AnnotationInspector.h"
#include "kit/curves/ToneCurveView.h"

#include <QScopedValueRollback>

namespace pictavo::ToneCurveActions {

const Curve &identity() {
    static const Curve straight{{0, 0}, {1, 1}};
    return straight;
}

namespace {

void finish(AnnotationInspector &in) {
    if (in.hooks().refreshEditedMark)
        in.hooks().refreshEditedMark();
}

// Changes the widget only, not the stored curve; a curve view that is not registered is skipped.
void straighten(AnnotationInspector &in, const char *curveName) {
    if (auto *curve = in.rows().as<ToneCurveView>(curveName)) {
        curve->setPoints(identity());
        curve->update();
    }
}

} // namespace

bool isIdentity(const Curve &points) {
    return points == identity();
}

void setDocumentCurve(AnnotationInspector &in, const Curve &points) {
    CanvasView *c = in.canvas();
    if (!c)
        return;
    const Curve stored = isIdentity(points) ? Curve{} : points;
    // The hook returns true when it took the curve. Otherwise the screenshot's adjustment is
    // copied and only its curve replaced, so the other colour settings survive.
    if (!in.hooks().setVideoCurve || !in.hooks().setVideoCurve(stored)) {
        ColorAdjustment adj = c->document().framing.imageColor;
        adj.curve = stored;
        setImageColor(*c, adj);
    }
    finish(in);
}

void videoCurveResetPressed(AnnotationInspector &in) {
    CanvasView *c = in.canvas();
    if (!c)
        return;
    // Recorded before the stored curve changes, so that undo brings the old one back.
    c->recordUndo();
    straighten(in, "videoToneCurve");
    setDocumentCurve(in, identity());
    if (in.hooks().focusCanvas)
        in.hooks().focusCanvas();
}

void clipCurveResetPressed(AnnotationInspector &in) {
    CanvasView *c = in.canvas();
    if (!c)
        return;
    straighten(in, "clipToneCurve");
    c->recordUndo();
    {
        // The step above is the reset's own, selection or not.
        const QScopedValueRollback coalescing(c->document().coalescingEdit, true);
        // Selected annotations without a video path keep their curve.
        c->styles().apply(false, [](Annotation &a) {
            if (!a.videoObjectPath.isEmpty())
                a.clipColorCurve.clear();
        });
    }
    finish(in);
    if (in.hooks().focusCanvas)
        in.hooks().focusCanvas();
}

} // namespace pictavo::ToneCurveActions
