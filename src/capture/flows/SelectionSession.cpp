#include "capture/flows/SelectionSession.h"

#include "capture/flows/OverlayWindow.h"
#include "capture/flows/SelectionGeometry.h"
#include "capture/flows/SelectionView.h"
#include "platform/DebugLog.h"
#include "platform/ScreenCapture.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>

namespace pictavo {

namespace {

// Without a compositing manager an X window cannot be see-through: the overlay then shows the
// screen as it was when the session opened, dimmed, which looks the same as long as it is up.
QImage selectionBackdrop(QScreen *screen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        ScreenCapture::compositorRunning())
        return {};
    std::string error;
    const auto monitors = ScreenCapture::monitors(&error);
    if (!monitors) {
        DebugLog::log("selection: no backdrop: " + error);
        return {};
    }
    for (const ScreenCapture::Monitor &m : *monitors) {
        if (m.name != screen->name() && monitors->size() > 1)
            continue;
        QImage image = ScreenCapture::grab(m.bounds, &error);
        if (image.isNull())
            DebugLog::log("selection: no backdrop: " + error);
        return image;
    }
    return {};
}

// Waits until the X server has carried out what this process asked of it so far (the overlays'
// unmapping): a capture on the engine's own connection may otherwise still see them on a busy
// server.
void selectionSyncWithServer() {
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t *c = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

SelectionSession::SelectionSession(Mode mode, std::optional<FrozenBackground> frozen,
                                   Completion completion)
    : mode_(mode), completion_(std::move(completion)) {
    std::vector<QRectF> frames;
    for (QScreen *screen : QGuiApplication::screens()) {
        // The frozen picture belongs to exactly one screen; the others stay live.
        QImage background;
        if (frozen && frozen->screen && frozen->screen->geometry() == screen->geometry())
            background = frozen->image;
        else
            background = selectionBackdrop(screen);
        auto *overlay = new OverlayWindow(this, QRectF(screen->geometry()), std::move(background));
        overlays_.push_back(overlay);
        frames.push_back(SelectionGeometry::overlayFrame(QRectF(screen->geometry())));
        overlay->showOn(screen);
    }
    if (const auto key = SelectionGeometry::keyOverlay(frames, QPointF(QCursor::pos())))
        overlays_[*key]->takeKeyboard();
    for (OverlayWindow *overlay : overlays_)
        overlay->view()->pointerMoved(overlay->view()->mapFromGlobal(QCursor::pos()).toPointF());

    // The pointer is polled, not followed through events, so the crosshair also moves while
    // another client holds the pointer; nothing is drawn when it stays still.
    pointerTimer_.setInterval(16);
    connect(&pointerTimer_, &QTimer::timeout, this, [this] { pollPointer(); });
    pointerTimer_.start();

    if (mode_ == Mode::window) {
        QPointer<SelectionSession> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && !self->finished_)
                self->loadWindowCandidates();
        });
    }
}

SelectionSession::~SelectionSession() {
    for (OverlayWindow *overlay : overlays_)
        delete overlay;
}

std::optional<WindowGroupRule::HoverTarget>
SelectionSession::candidate(QPointF displayPoint) const {
    return WindowGroupRule::candidate(displayPoint, candidates_);
}

void SelectionSession::loadWindowCandidates() {
    std::vector<std::uint32_t> own;
    for (OverlayWindow *overlay : overlays_)
        own.push_back(static_cast<std::uint32_t>(overlay->winId()));
    try {
        candidates_ = WindowGroupRule::candidates(CaptureEngine::content().windows, own);
    } catch (const std::exception &e) {
        DebugLog::log(std::string("selection: no windows to pick: ") + e.what());
        candidates_.clear();
    }
    lastPointer_ = QPoint(-1, -1);
    pollPointer();
}

void SelectionSession::pollPointer() {
    const QPoint pointer = QCursor::pos();
    if (pointer == lastPointer_)
        return;
    lastPointer_ = pointer;
    const std::optional<WindowGroupRule::HoverTarget> target =
        mode_ == Mode::window ? candidate(QPointF(pointer)) : std::nullopt;
    for (OverlayWindow *overlay : overlays_) {
        if (mode_ == Mode::window)
            overlay->view()->setHovered(target); // a window across two screens lights on both
        else
            overlay->view()->pointerMoved(overlay->view()->mapFromGlobal(pointer).toPointF());
    }
}

void SelectionSession::finish(const Outcome &outcome) {
    if (finished_)
        return;
    finished_ = true;
    pointerTimer_.stop();
    for (OverlayWindow *overlay : overlays_) {
        overlay->view()->releaseKeyboard();
        overlay->hide();
    }
    selectionSyncWithServer();
    // The overlays go before the completion runs, so a capture started from it cannot see them.
    for (OverlayWindow *overlay : overlays_)
        overlay->deleteLater();
    overlays_.clear();
    if (Completion completion = std::move(completion_))
        completion(outcome);
}

} // namespace pictavo
