// A window capture on a Wayland session. The desktop shows no client its windows, so the
// overlay cannot highlight one: the desktop's own chooser picks it instead. Where the ScreenCast
// portal shares single windows, one frame of the chosen window's stream is the capture (its own
// pixels at its own size, as an X window capture through the compositor); elsewhere the
// Screenshot portal's interactive picker answers; where neither is there, one toast says so.
// Either way the capture goes through the same pipeline as any other.
#include "capture/flows/CaptureCoordinator.h"

#include "capture/CaptureFlowHooks.h"
#include "capture/flows/WaylandWindowCapture.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "platform/DebugLog.h"
#include "platform/pipewire/SharedWindow.h"
#include "platform/portal/WindowPick.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace pictavo {

namespace {

using namespace std::chrono_literals;

// How often the window's stream is looked at for its first frame, and how long it may take.
constexpr int kFramePollMs = 15;
constexpr std::chrono::milliseconds kWindowFrameWait = 5000ms;

// A picture of device pixels laid out at the screen's scale (a window's size in points, where
// the desktop did not say it).
QSizeF desktopPointSize(QSize pixels) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? std::max(1.0, screen->devicePixelRatio()) : 1.0;
    return QSizeF(pixels) / ratio;
}

} // namespace

void CaptureCoordinator::captureWindowFromDesktop(Landed landed) {
    // The portals keep the event loop running while they answer: no second capture starts then.
    desktopPickOpen_ = true;
    const Portal::WindowPickWay way = Portal::windowPickWay();
    // Every way a pick brings nothing ends here: one toast saying why, and the caller told.
    const auto failed = [this, landed](SharedWindow::Refusal refusal, const QString &toast) {
        const bool cancelled = refusal == SharedWindow::Refusal::cancelled;
        desktopPickOpen_ = false;
        CaptureFlowHooks::showToast(toast, 3.0);
        recordCapture("window", false, cancelled ? "cancelled" : "capture_failed", std::nullopt);
        land(landed, cancelled ? Landing::Kind::cancelled : Landing::Kind::failed);
    };
    if (way == Portal::WindowPickWay::none) {
        DebugLog::log("window capture: the desktop offers no way to pick a window");
        failed(SharedWindow::Refusal::noPortal, WaylandWindowCapture::notOfferedText());
        return;
    }
    const bool showCursor = Settings::shared().bool_(SettingsKeys::showCursorInScreenshots);

    if (way == Portal::WindowPickWay::desktopPicker) {
        QElapsedTimer clock;
        clock.start();
        const Portal::PickedPicture shot = Portal::pickWithDesktopPicker();
        if (shot.image.isNull()) {
            DebugLog::log("window capture: the desktop's picker gave no picture — " + shot.error);
            // A desktop that refuses the interactive screenshot outright (as the wlroots portal
            // does) has no picker: window capture is not offered there.
            const SharedWindow::Refusal refusal =
                shot.cancelled ? SharedWindow::Refusal::cancelled : SharedWindow::Refusal::noPortal;
            failed(refusal, WaylandWindowCapture::refusalText(refusal));
            return;
        }
        desktopPickOpen_ = false;
        recordCapture("window", true, std::nullopt, clock.elapsed());
        handle(CapturedImage(shot.image, desktopPointSize(shot.image.size())), landed);
        return;
    }

    // Said before the ScreenCast chooser only: the screenshot picker's own dialog says what it
    // asks, and where it asks nothing (it takes the whole screen) the toast would be in the
    // picture.
    CaptureFlowHooks::showToast(WaylandWindowCapture::hintText(), 2.0);
    SharedWindow::Opened opened = SharedWindow::open(showCursor, 30);
    if (!opened.window) {
        DebugLog::log("window capture: no window shared — " + opened.error);
        failed(opened.refusal, WaylandWindowCapture::refusalText(opened.refusal));
        return;
    }
    if (showCursor && !opened.window->pointerDrawn())
        DebugLog::log("window capture: the desktop does not draw the pointer into the window");
    // The first frame is waited for on the event loop, not by blocking it; the share closes as
    // soon as the frame is taken (or given up on).
    std::shared_ptr<SharedWindow> window(std::move(opened.window));
    auto *poll = new QTimer(QCoreApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll->setInterval(kFramePollMs);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, window, clock, landed, failed] {
        const bool late = clock->elapsed() >= kWindowFrameWait.count();
        if (window->framesReceived() == 0 && !late)
            return;
        poll->stop();
        poll->deleteLater();
        std::string error;
        const std::optional<PipeWireStream::Frame> frame = window->newest(0ms, &error);
        if (!frame || frame->image.isNull()) {
            DebugLog::log("window capture: the shared window sent no picture — " + error);
            failed(SharedWindow::Refusal::refused, WaylandWindowCapture::failedText());
            return;
        }
        // A copy of its own: the stream's pictures go back to it with the share.
        const QImage pixels = frame->image.copy();
        const QSize points = window->pointSize();
        desktopPickOpen_ = false;
        recordCapture("window", true, std::nullopt, clock->elapsed());
        handle(CapturedImage(pixels,
                             points.isEmpty() ? desktopPointSize(pixels.size()) : QSizeF(points)),
               landed);
    });
    poll->start();
}

} // namespace pictavo
