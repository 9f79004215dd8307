// A window that shows its picture first: the inspector and the history sidebar wait for the
// event loop's turn after the window's first frame, and whoever needs them before builds them at
// once.
#include "editor/window/AnnotationEditor.h"

#include "canvas/CanvasView.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/sidebars/HistorySidebar.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/shell/EditorShellView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <vector>

namespace pictavo {

namespace {

bool pictureFirstRequested = false;
// What waits for the requested window to be whole while that window is not made yet.
std::vector<std::function<void()>> &waitingForRequestedWindow() {
    static std::vector<std::function<void()>> waiting;
    return waiting;
}
// The window that showed its picture first while it has not built the rest.
QPointer<AnnotationEditor> &pictureFirstWindow() {
    static QPointer<AnnotationEditor> window;
    return window;
}

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Input to a window whose inspector is not built yet builds it first: the key or click is then
// handled by the whole window, as it would have been a moment later. Sits on the application
// (shortcuts reach the focus widget before the window sees the key) only while it waits.
class PanelsInputGuard : public QObject {
public:
    PanelsInputGuard(AnnotationEditor *editor, QWidget *window)
        : QObject(editor), editor_(editor), window_(window) {
        qApp->installEventFilter(this);
    }
    ~PanelsInputGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!isInput(event->type()) || !window_ || !editor_ || !reachesWindow(watched))
            return false;
        editor_->ensurePanelsBuilt(); // removes this filter; the event goes on
        return false;
    }

private:
    bool reachesWindow(QObject *watched) const {
        if (watched == window_->windowHandle())
            return true;
        auto *widget = qobject_cast<QWidget *>(watched);
        return widget && widget->window() == window_;
    }

    QPointer<AnnotationEditor> editor_;
    QPointer<QWidget> window_;
};

} // namespace

void AnnotationEditor::showPictureFirstInNextWindow() {
    pictureFirstRequested = true;
}

void AnnotationEditor::whenPictureFirstWindowComplete(std::function<void()> done) {
    AnnotationEditor *waiting = pictureFirstWindow();
    if (waiting && !waiting->panelsBuilt())
        waiting->whenPanelsBuilt_.push_back(std::move(done));
    else if (pictureFirstRequested)
        waitingForRequestedWindow().push_back(std::move(done));
    else
        done();
}

void AnnotationEditor::takePictureFirstRequest() {
    if (!pictureFirstRequested)
        return;
    pictureFirstRequested = false;
    panelsPending_ = true;
    pictureFirstWindow() = this;
    for (auto &done : waitingForRequestedWindow())
        whenPanelsBuilt_.push_back(std::move(done));
    waitingForRequestedWindow().clear();
}

QWidget *AnnotationEditor::panelStandIn(const char *name) {
    auto *standIn = new QWidget;
    standIn->setObjectName(QString::fromLatin1(name));
    return standIn;
}

QWidget *AnnotationEditor::buildInspectorOrStandIn() {
    if (!panelsPending_)
        return buildInspector();
    panelsInputGuard_ = new PanelsInputGuard(this, window_);
    return panelStandIn("inspectorStandIn");
}

void AnnotationEditor::ensurePanelsBuilt() {
    if (!panelsPending_)
        return;
    // First, so that what the build reaches of the editor (look-ups, the canvas's wiring) finds
    // it under way and does not start it again.
    panelsPending_ = false;
    if (panelsInputGuard_) {
        // Possibly inside the guard's own filter: it goes once the event is delivered.
        qApp->removeEventFilter(panelsInputGuard_);
        panelsInputGuard_->deleteLater();
        panelsInputGuard_ = nullptr;
    }
    shell_->replaceInspector(buildInspector());
    watchInspectorScrollers();
    buildHistorySidebar();
    shell_->replaceHistory(historySidebar_->scroll());
    watchHistoryScrollers();
    // What the construction did with the inspector missing: the framing controls follow the
    // card, and the mode pass shows the sections for the current tool.
    showInspectorSide();
    modeController_->updateInspectorMode();
    // Laid out and drawn now: a window's update waits behind every other posted event (the rows
    // below, the rest of start-up), and the window is not whole until this drawing. The layouts
    // first (each child's activation asks its parent's), or the drawing would show the rows
    // where they stood before, and a second drawing would follow.
    if (QWindow *handle = window_->windowHandle(); handle && handle->isExposed()) {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents();
    }
    historySidebar_->reload();
    // The annotation rows follow on a later turn, as in any window.
    buildAnnotationRowsAfterFirstFrame();
    auto waiting = std::move(whenPanelsBuilt_);
    whenPanelsBuilt_.clear();
    // After the inspector's own first drawing, posted above.
    for (auto &done : waiting)
        QTimer::singleShot(0, qApp, std::move(done));
}

AnnotationInspector *AnnotationEditor::inspector() const {
    const_cast<AnnotationEditor *>(this)->ensurePanelsBuilt();
    return inspector_;
}

FramingInspector *AnnotationEditor::framingInspector() const {
    const_cast<AnnotationEditor *>(this)->ensurePanelsBuilt();
    return framing_;
}

HistorySidebar &AnnotationEditor::historySidebar() {
    ensurePanelsBuilt();
    return *historySidebar_;
}

InspectorModeController *AnnotationEditor::inspectorMode() const {
    const_cast<AnnotationEditor *>(this)->ensurePanelsBuilt();
    return modeController_;
}

} // namespace pictavo
