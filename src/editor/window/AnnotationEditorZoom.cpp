#include "canvas/CanvasView.h"
#include "editor/window/AnnotationEditor.h"
#include "kit/hosting/CanvasScrollView.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/pills/PulldownPill.h"
#include "kit/shell/EditorShellView.h"

namespace pictavo {

double AnnotationEditor::magnification() const {
    return scroll_ ? scroll_->magnification() : 1.0;
}

void AnnotationEditor::setMagnificationCentred(double m, double lo, double hi) {
    if (!canvas_ || !scroll_)
        return;
    if (!scroll_->viewport()->isAncestorOf(canvas_)) {
        // Not hosted yet: nothing on screen to keep still.
        scroll_->setMagnification(m, QRectF(scroll_->viewport()->rect()).center(), lo, hi);
        return;
    }
    // The framed canvas's centre, from canvas points into the viewport.
    const QSizeF size = canvas_->document().layout().canvas;
    const QPointF centre = (canvas_->sizer().canvasOrigin() +
                            QPointF(size.width() / 2, size.height() / 2)) *
                           scroll_->magnification();
    scroll_->setMagnification(m, canvas_->mapTo(scroll_->viewport(), centre), lo, hi);
}

void AnnotationEditor::refreshCanvasAfterZoom() {
    if (!canvas_)
        return;
    canvas_->applyWorkspaceFrame();
    canvas_->update();
    if (canvas_->document().onChromeChanged)
        canvas_->document().onChromeChanged();
}

void AnnotationEditor::performZoom(ZoomSteps::Action action) {
    if (!canvas_ || !scroll_)
        return;
    if (const auto next = ZoomSteps::step(action, scroll_->magnification())) {
        state_.window.isFitMode = false;
        setMagnificationCentred(*next, ZoomSteps::minZoom, ZoomSteps::maxZoom);
    } else {
        state_.window.isFitMode = true;
        applyFit();
    }
    updateZoomLabel();
    refreshCanvasAfterZoom();
}

void AnnotationEditor::applyFit() {
    if (!state_.window.isFitMode || !canvas_ || !scroll_)
        return;
    refreshCanvasAfterZoom();
    // The visible area takes its final size first.
    if (shell_ && window_ && shell_->size() != window_->size())
        shell_->setGeometry(window_->rect());
    const auto m =
        ZoomSteps::fit(QSizeF(scroll_->viewport()->size()), canvas_->document().layout().canvas);
    if (!m)
        return;
    setMagnificationCentred(*m, ZoomSteps::minZoom, ZoomSteps::maxZoom);
    updateZoomLabel();
}

void AnnotationEditor::updateZoomLabel() {
    if (!zoomButton_)
        return;
    const QString text = ZoomSteps::label(magnification());
    zoomButton_->setPillTitle(text);
    zoomButton_->setAccessibleName(text);
}

void AnnotationEditor::debugZoom(double factor) {
    const auto m = ZoomSteps::debugFactor(factor);
    if (!m)
        return;
    setMagnificationCentred(*m, ZoomSteps::debugMinZoom, ZoomSteps::debugMaxZoom);
    updateZoomLabel();
    refreshCanvasAfterZoom();
}

bool AnnotationEditor::debugKeyEquivalent(const QString &chars, Qt::KeyboardModifiers mods) {
    return window_ && window_->debugKeyEquivalent(chars, mods);
}

} // namespace pictavo
