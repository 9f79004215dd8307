/*
 * Controls the canvas zoom, whose current value lives in scroll_. Menu steps, percentages and live
 * gestures turn fit mode off and set a magnification, while fitting computes one from the viewport
 * and the canvas size. state_.window.isFitMode decides whether a later layout change may refit,
 * and lastFit_ remembers what the last fit was based on. After a change the label and the canvas
 * are refreshed, except that a live gesture leaves this to its end.
 */
#include "canvas/CanvasView.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/wiring/LiveMagnify.h"
#include "editor/wiring/ScrollerFade.h"
#include "editor/wiring/ZoomMenu.h"
#include "kit/hosting/BlendScroller.h"
#include "kit/hosting/CanvasScrollView.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/hosting/OverlayScrollers.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/pills/PulldownPill.h"
#include "kit/shell/EditorShellView.h"
#include "kit/theme/EditorTheme.h"

#include <QMenu>
#include <QScrollArea>

namespace pictavo {

namespace {
// A panel's scrollers float over its rows, their slots in the colour of the panel under them.
void floatScrollers(QScrollArea *area, QColor slot) {
    auto *bars = new OverlayScrollers(area);
    bars->vertical()->slotColor = slot;
    bars->horizontal()->slotColor = slot;
}
} // namespace

// Without a scroll view the answer is 1.0, so the label and the menu still have a value to show.
double AnnotationEditor::magnification() const {
    return scroll_ ? scroll_->magnification() : 1.0;
}

// Zooms about the middle of the framed canvas, so that point is the anchor and not the middle of
// the viewport. The limits come from the caller, since debugZoom uses a different pair.
void AnnotationEditor::setMagnificationCentred(double m, double lo, double hi) {
    if (!canvas_ || !scroll_)
        return;
    // mapTo below requires the viewport to be an ancestor of the canvas, so an unhosted canvas has
    // to leave here.
    if (!scroll_->viewport()->isAncestorOf(canvas_)) {
        // Not hosted yet: nothing on screen to keep still.
        scroll_->setMagnification(m, QRectF(scroll_->viewport()->rect()).center(), lo, hi);
        return;
    }
    // The framed canvas's centre, from canvas points into the viewport.
    const QSizeF size = canvas_->document().layout().canvas;
    // Uses the magnification from before the change. With an origin of (100, 50), a canvas of
    // 800x600 and a zoom of 0.5, the centre is (500, 350) in canvas points and (250, 175) in the
    // widget, which is then mapped into the viewport.
    const QPointF centre =
        (canvas_->sizer().canvasOrigin() + QPointF(size.width() / 2, size.height() / 2)) *
        scroll_->magnification();
    scroll_->setMagnification(m, canvas_->mapTo(scroll_->viewport(), centre), lo, hi);
}

// The workspace frame is applied before the repaint is requested. The chrome callback is optional.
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
    // A value means a fixed zoom, which ends fit mode; an empty answer means fit.
    if (const auto next = ZoomSteps::step(action, scroll_->magnification())) {
        state_.window.isFitMode = false;
        setMagnificationCentred(*next, ZoomSteps::minZoom, ZoomSteps::maxZoom);
    } else {
        // Has to be set before the call, because applyFit returns at once outside fit mode.
        state_.window.isFitMode = true;
        applyFit();
    }
    // applyFit can return before it reaches the label, so both branches finish with the label and
    // the canvas.
    updateZoomLabel();
    refreshCanvasAfterZoom();
}

// Does nothing outside fit mode, so it can be called after any layout change without overriding a
// zoom the user chose.
void AnnotationEditor::applyFit() {
    if (!state_.window.isFitMode || !canvas_ || !scroll_)
        return;
    refreshCanvasAfterZoom();
    // The visible area takes its final size first.
    if (shell_ && window_ && shell_->size() != window_->size())
        shell_->setGeometry(window_->rect());
    // Measured only after the shell has taken the window's size; a viewport read earlier would
    // give the fit for the old size.
    const auto m =
        ZoomSteps::fit(QSizeF(scroll_->viewport()->size()), canvas_->document().layout().canvas);
    // When no fit can be worked out, the zoom, the label and lastFit_ stay as they were.
    if (!m)
        return;
    setMagnificationCentred(*m, ZoomSteps::minZoom, ZoomSteps::maxZoom);
    updateZoomLabel();
    // Recorded after the zoom is set, so it holds the magnification the fit really ended with.
    lastFit_ = currentFitInputs();
}

std::optional<AnnotationEditor::FitInputs> AnnotationEditor::currentFitInputs() const {
    if (!canvas_ || !scroll_)
        return std::nullopt;
    return FitInputs{scroll_->viewport()->size(), canvas_->document().layout().canvas,
                     scroll_->magnification()};
}

// Skips the work when a fit is on record and nothing it depended on has moved. If 900x600,
// 1800x1200 and 0.5 were recorded and are still current, it returns; a viewport of 800x600 differs
// and fits again. A shell that lags behind the window also forces a fit, since its viewport is not
// final.
void AnnotationEditor::refitIfViewportChanged() {
    if (lastFit_ && shell_ && window_ && shell_->size() == window_->size() &&
        currentFitInputs() == lastFit_)
        return;
    applyFit();
}

void AnnotationEditor::updateZoomLabel() {
    if (!zoomButton_)
        return;
    const QString text = ZoomSteps::label(magnification());
    zoomButton_->setPillTitle(text);
    zoomButton_->setAccessibleName(text);
}

// A factor that debugFactor rejects changes nothing. isFitMode is left alone, so in fit mode a
// later fit replaces this zoom.
void AnnotationEditor::debugZoom(double factor) {
    const auto m = ZoomSteps::debugFactor(factor);
    if (!m)
        return;
    setMagnificationCentred(*m, ZoomSteps::debugMinZoom, ZoomSteps::debugMaxZoom);
    updateZoomLabel();
    refreshCanvasAfterZoom();
}

// Meant to run once per window: a second call would connect the button again and create another
// gesture handler and fader.
void AnnotationEditor::installZoomControls() {
    if (zoomButton_) {
        zoomButton_->setEnabled(true);
        QObject::connect(zoomButton_, &QAbstractButton::clicked, this, [this] { showZoomMenu(); });
    }
    if (scroll_) {
        LiveMagnify::Hooks live;
        const QPointer<AnnotationEditor> self(this);
        live.started = [self] {
            if (self)
                self->liveMagnifyStarted();
        };
        // The factor is relative to the current zoom, so 1.25 at 0.8 gives 1.0, and the anchor is
        // the gesture's point instead of the canvas centre.
        live.magnify = [self](double factor, QPointF at) {
            if (self && self->scroll_)
                self->scroll_->setMagnification(self->scroll_->magnification() * factor, at);
        };
        live.ended = [self] {
            if (self)
                self->liveMagnifyEnded();
        };
        new LiveMagnify(scroll_->viewport(), std::move(live));
    }
    // The inspector and the sidebar float their scrollers over their rows and show them only
    // while they scroll.
    scrollerFade_ = new ScrollerFade(this);
    // Both watchers return without scrollerFade_, so it has to be created first.
    watchInspectorScrollers();
    watchHistoryScrollers();
}

void AnnotationEditor::watchHistoryScrollers() {
    if (!scrollerFade_ || !historySidebar_)
        return;
    if (QScrollArea *sidebar = historySidebar_->scroll()) {
        floatScrollers(sidebar, EditorTheme::railBg());
        scrollerFade_->watch(sidebar, [] { HoverDeleteView::hideAll(); });
    }
}

void AnnotationEditor::watchInspectorScrollers() {
    // A window that showed its picture first has none yet: its late build comes here again.
    if (!scrollerFade_)
        return;
    // Found by object name: if that name changes, the search gives null and the inspector silently
    // keeps its ordinary scrollers.
    if (auto *inspector = window_->findChild<QScrollArea *>(QStringLiteral("inspectorScroll"))) {
        floatScrollers(inspector, EditorTheme::panelBg());
        scrollerFade_->watch(inspector);
    }
}

void AnnotationEditor::showZoomMenu() {
    if (!zoomButton_)
        return;
    // The choice can arrive after this method has returned, so the callback checks that the editor
    // still exists.
    const QPointer<AnnotationEditor> self(this);
    QMenu *menu = ZoomMenu::build(ZoomMenu::items(state_.window.isFitMode, magnification()),
                                  zoomButton_, [self](const ZoomMenu::Item &item) {
                                      if (!self)
                                          return;
                                      switch (item.kind) {
                                      case ZoomMenu::Kind::zoomIn:
                                          self->performZoom(ZoomSteps::Action::zoomIn);
                                          break;
                                      case ZoomMenu::Kind::zoomOut:
                                          self->performZoom(ZoomSteps::Action::zoomOut);
                                          break;
                                      case ZoomMenu::Kind::fit:
                                          self->performZoom(ZoomSteps::Action::fit);
                                          break;
                                      case ZoomMenu::Kind::percent:
                                          self->zoomToPercent(item.percent);
                                          break;
                                      // Nothing to run. Naming the case keeps the switch free of a
                                      // default, so a compiler can warn about a kind added later.
                                      case ZoomMenu::Kind::separator:
                                          break;
                                      }
                                  });
    menu->setObjectName(QStringLiteral("zoomMenu"));
    ZoomMenu::popUp(menu, zoomButton_);
}

void AnnotationEditor::zoomToPercent(int percent) {
    if (!canvas_ || !scroll_)
        return;
    state_.window.isFitMode = false;
    // Dividing by 100.0 keeps the fraction: 75 becomes 0.75, where integer division would give 0.
    setMagnificationCentred(percent / 100.0, ZoomSteps::minZoom, ZoomSteps::maxZoom);
    updateZoomLabel();
    refreshCanvasAfterZoom();
    // The keys reach the canvas again after the menu.
    canvas_->setFocus(Qt::OtherFocusReason);
}

// Fit mode ends as the gesture starts, so a resize during it cannot pull the zoom back to the fit.
void AnnotationEditor::liveMagnifyStarted() {
    state_.window.isFitMode = false;
}

void AnnotationEditor::liveMagnifyEnded() {
    updateZoomLabel();
    refreshCanvasAfterZoom();
}

// Answers false when there is no window.
bool AnnotationEditor::debugKeyEquivalent(const QString &chars, Qt::KeyboardModifiers mods) {
    return window_ && window_->debugKeyEquivalent(chars, mods);
}

} // namespace pictavo
