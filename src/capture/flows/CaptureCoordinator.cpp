/*
 * Runs the still-capture flows: a request is refused if another flow is in its way, may open a
 * selection, waits for the screen to settle, reads the pixels through engine_ and hands them to
 * the post-capture pipeline. session_ and desktopPickOpen_ mark an open flow and hold back new
 * ones. A failed grab ends in a log line, a toast, a usage event and a Landed report; a successful
 * one is reported when the pipeline calls back. The waits go through CaptureFlowHooks::runLater,
 * so their steps carry copies of what they need.
 */
#include "capture/flows/CaptureCoordinator.h"

#include "capture/CaptureFlowHooks.h"
#include "capture/flows/CaptureUsageEvent.h"
#include "capture/flows/PostCapturePipeline.h"
#include "foundation/Error.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "media/OCRService.h"
#include "platform/DebugLog.h"
#include "platform/ScreenCapture.h"
#include "platform/Session.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

namespace pictavo {

namespace {

QString coordinatorFailureText(const std::exception &e) {
    // The program's own errors carry a text meant for the user; other exceptions have only what(),
    // read as UTF-8.
    if (const auto *error = dynamic_cast<const Error *>(&e))
        return error->localizedDescription();
    return QString::fromUtf8(e.what());
}

} // namespace

CaptureCoordinator::Engine CaptureCoordinator::Engine::live() {
    Engine e;
    e.captureRect = [](const QRectF &r) { return CaptureEngine::captureRect(r); };
    e.prepareRect = [](const QRectF &r) { CaptureEngine::prepareRect(r); };
    e.captureDisplayUnderMouse = [] { return CaptureEngine::captureDisplayUnderMouse(); };
    e.captureWindow = [](const CaptureWindow &w, const std::optional<CursorOverlay> &cursor) {
        return CaptureEngine::captureWindow(w, cursor);
    };
    e.captureDisplayUnderMouseWithScreen = [] {
        return CaptureEngine::captureDisplayUnderMouseWithScreen();
    };
    e.currentCursorOverlay = [] { return CaptureEngine::currentCursorOverlay(); };
    e.recognizeText = [](const QImage &image, const std::vector<std::string> &languages) {
        return OCRService::recognizeText(image, languages);
    };
    return e;
}

CaptureCoordinator::CaptureCoordinator() : engine_(Engine::live()) {}

CaptureCoordinator &CaptureCoordinator::shared() {
    // Allocated once and not deleted, so a delayed step that captured `this` cannot meet a
    // destroyed coordinator, even at exit.
    static CaptureCoordinator *coordinator = new CaptureCoordinator;
    return *coordinator;
}

void CaptureCoordinator::resetForTesting() {
    if (session_)
        session_->finish(SelectionSession::Outcome::cancelled());
    session_ = nullptr;
    desktopPickOpen_ = false;
    lastAreaRect_.reset();
    engine_ = Engine::live();
}

bool CaptureCoordinator::beginSelection(
    SelectionSession::Mode mode, std::optional<SelectionSession::FrozenBackground> frozen,
    std::function<void(const SelectionSession::Outcome &)> handler) {
    // A refusal shows only in the return value and the handler is not called, so the flows that
    // owe a Landed report check busy() first.
    if (busy())
        return false;
    session_ = new SelectionSession(
        mode, std::move(frozen),
        [this, handler = std::move(handler)](const SelectionSession::Outcome &outcome) {
            // The session itself reports through this callback, so its deletion is left to the
            // event loop; deleting it here could destroy an object whose code is still running.
            if (session_) {
                session_->deleteLater();
                session_ = nullptr;
            }
            handler(outcome);
        });
    return true;
}

bool CaptureCoordinator::flowOpen() const {
    // The chooser flag is needed beside the session because a window picked by the desktop has no
    // SelectionSession.
    return session_ || desktopPickOpen_;
}

bool CaptureCoordinator::busy() const {
    return flowOpen() || CaptureFlowHooks::recording();
}

void CaptureCoordinator::land(const Landed &landed, Landing::Kind kind,
                              std::optional<std::filesystem::path> file, QSize size) {
    if (landed)
        landed(Landing{kind, std::move(file), size});
}

void CaptureCoordinator::captureArea(Landed landed) {
    if (busy()) {
        land(landed, Landing::Kind::refused);
        return;
    }
    if (Settings::shared().bool_(SettingsKeys::freezeScreen) ||
        ScreenCapture::overlayShowsFrozenPicture()) {
        CaptureFlowHooks::runLater(0, [this, landed] { captureAreaFrozen(landed); });
        return;
    }
    beginSelection(SelectionSession::Mode::area, std::nullopt,
                   [this, landed](const SelectionSession::Outcome &outcome) {
                       if (outcome.kind != SelectionSession::Outcome::Kind::area) {
                           land(landed, Landing::Kind::cancelled);
                           return;
                       }
                       // Remembered before the grab, so the same area can be taken again with
                       // capturePreviousArea() even if this grab fails.
                       lastAreaRect_ = outcome.rect;
                       snapRect(outcome.rect, landed);
                   });
}

void CaptureCoordinator::capturePreviousArea(Landed landed) {
    // A recording may go on while the previous area is taken again; another capture may not.
    if (flowOpen()) {
        land(landed, Landing::Kind::refused);
        return;
    }
    if (!lastAreaRect_) {
        CaptureFlowHooks::showToast(LE(QStringLiteral("前回の範囲がありません")), 2.0);
        land(landed, Landing::Kind::failed);
        return;
    }
    snapRect(*lastAreaRect_, landed);
}

void CaptureCoordinator::snapRect(const QRectF &screenRect, Landed landed) {
    // Queued before the preparation below so that both share the wait: with the default timer, 40
    // ms of preparing leaves about 110 ms to wait instead of stretching the total to 190 ms.
    CaptureFlowHooks::runLater(settleMs, [this, screenRect, landed] {
        QElapsedTimer clock;
        clock.start();
        std::optional<QImage> pixels;
        QString failure;
        // Only the grab is inside the try, so that the windows come back after a failure too, and
        // an exception and a null image meet in one failure path.
        try {
            pixels = engine_.captureRect(screenRect);
        } catch (const std::exception &e) {
            failure = coordinatorFailureText(e);
        }
        // The timed flow hid the application; in the other flows this changes nothing.
        if (const auto &unhide = CaptureFlowHooks::shared().unhideApplication)
            unhide();
        // An engine may also return a null image without throwing; the log line then ends without
        // a reason.
        if (!pixels || pixels->isNull()) {
            DebugLog::log("capture: area capture failed — " + failure.toStdString());
            CaptureFlowHooks::showToast(LE(QStringLiteral("キャプチャに失敗しました")), 2.0);
            recordCapture("area", false, "capture_failed", std::nullopt);
            land(landed, Landing::Kind::failed);
            return;
        }
        // The clock started after the settle wait, so the reported time leaves those 150 ms out.
        recordCapture("area", true, std::nullopt, clock.elapsed());
        // The rectangle's size goes along with the pixels because the two can differ: on a screen
        // scaled by 2, an area of 400 x 300 may hold 800 x 600 pixels.
        handle(CapturedImage(*pixels, screenRect.size()), landed);
    });
    // The wait is for the screen to settle, not for this program: the grab's memory is made
    // ready in it.
    if (engine_.prepareRect) {
        try {
            engine_.prepareRect(screenRect);
        } catch (const std::exception &e) {
            // The grab then takes its memory as it goes.
            DebugLog::log(std::string("capture: the grab could not be prepared — ") + e.what());
        }
    }
}

void CaptureCoordinator::captureFullscreen(Landed landed) {
    if (busy()) {
        land(landed, Landing::Kind::refused);
        return;
    }
    // The program is not in its own picture: its windows go for the settle time (the desktop
    // repaints what they covered) and come back once the screen is read.
    ownWindows_.hide({});
    CaptureFlowHooks::runLater(fullscreenSettleMs, [this, landed] {
        QElapsedTimer clock;
        clock.start();
        try {
            CapturedImage capture = engine_.captureDisplayUnderMouse();
            // Restored before the pipeline starts, so the windows do not stay hidden while it
            // works; the catch branch restores them as well, since a failed grab must not leave
            // them hidden.
            ownWindows_.restore();
            recordCapture("screen", true, std::nullopt, clock.elapsed());
            handle(capture, landed);
        } catch (const std::exception &e) {
            ownWindows_.restore();
            DebugLog::log(std::string("capture: full-screen capture failed — ") + e.what());
            CaptureFlowHooks::showToast(LE(QStringLiteral("キャプチャに失敗しました")), 2.0);
            recordCapture("screen", false, "capture_failed", std::nullopt);
            land(landed, Landing::Kind::failed);
        }
    });
}

void CaptureCoordinator::captureWindow(Landed landed) {
    if (busy()) {
        land(landed, Landing::Kind::refused);
        return;
    }
    // A Wayland desktop shows no client its windows: its own chooser picks one.
    if (Session::isWayland()) {
        // Asked from the event loop, so that whoever asked (a menu, a hot key) is done first.
        desktopPickOpen_ = true;
        CaptureFlowHooks::runLater(0, [this, landed] { captureWindowFromDesktop(landed); });
        return;
    }
    // The pointer as it is now, before the overlay's own cursor replaces it.
    const std::optional<CursorOverlay> cursor = cursorNow();
    beginSelection(SelectionSession::Mode::window, std::nullopt,
                   [this, cursor, landed](const SelectionSession::Outcome &outcome) {
                       switch (outcome.kind) {
                       case SelectionSession::Outcome::Kind::cancelled:
                           land(landed, Landing::Kind::cancelled);
                           return;
                       // A window selection can also end with an area. It then becomes the
                       // previous area and is recorded as an "area" capture, without the pointer
                       // picture taken above.
                       case SelectionSession::Outcome::Kind::area:
                           lastAreaRect_ = outcome.rect;
                           snapRect(outcome.rect, landed);
                           return;
                       case SelectionSession::Outcome::Kind::window:
                           snapWindow(outcome.window, cursor, landed);
                           return;
                       }
                   });
}

void CaptureCoordinator::captureWindowNow(const CaptureWindow &window, Landed landed) {
    if (busy()) {
        land(landed, Landing::Kind::refused);
        return;
    }
    // The pointer is read before the settle wait, so the picture shows it as it was when the
    // capture was asked for.
    snapWindow(window, cursorNow(), std::move(landed));
}

std::optional<CursorOverlay> CaptureCoordinator::cursorNow() {
    // With the setting off the engine is not asked at all, and the window is captured without a
    // pointer.
    if (!Settings::shared().bool_(SettingsKeys::showCursorInScreenshots))
        return std::nullopt;
    return engine_.currentCursorOverlay();
}

void CaptureCoordinator::snapWindow(const CaptureWindow &window,
                                    const std::optional<CursorOverlay> &cursor, Landed landed) {
    // The program's other windows (a card over the chosen window) go for the grab; the chosen
    // window stays when it is one of the program's own.
    std::vector<QWidget *> chosen;
    // internalWinId() is zero for a widget without a native window, whereas winId() would create
    // one just for this comparison. The cast brings Qt's wider id down to the 32 bits of windowID.
    // When the window belongs to another program nothing matches, and the list stays empty.
    for (QWidget *w : OwnWindows::visible())
        if (w->internalWinId() && std::uint32_t(w->internalWinId()) == window.windowID)
            chosen.push_back(w);
    ownWindows_.hide(chosen);
    // The window and the pointer are copied into the step, as the references passed in may be gone
    // when the wait ends.
    CaptureFlowHooks::runLater(settleMs, [this, window, cursor, landed] {
        QElapsedTimer clock;
        clock.start();
        try {
            CapturedImage capture = engine_.captureWindow(window, cursor);
            ownWindows_.restore();
            recordCapture("window", true, std::nullopt, clock.elapsed());
            handle(capture, landed);
        } catch (const std::exception &e) {
            ownWindows_.restore();
            DebugLog::log(std::string("capture: window capture failed — ") + e.what());
            CaptureFlowHooks::showToast(LE(QStringLiteral("ウィンドウのキャプチャに失敗しました")),
                                        2.0);
            recordCapture("window", false, "capture_failed", std::nullopt);
            land(landed, Landing::Kind::failed);
        }
    });
}

void CaptureCoordinator::handle(const CapturedImage &capture, const Landed &landed) {
    // Taken now as a plain value, so the callback need not keep the whole capture to report its
    // pixel size.
    const QSize size = capture.cgImage.size();
    // Landed once the file is written: whoever is told of it may read it.
    PostCapturePipeline::run(capture, PostCapturePipeline::Environment::live(),
                             [landed, size](const PostCapturePipeline::Result &result) {
                                 // The file's path in the result is what tells saved from unsaved;
                                 // without one, the caller still learns the size.
                                 if (result.capture.sourceURL)
                                     land(landed, Landing::Kind::saved, result.capture.sourceURL,
                                          size);
                                 else
                                     land(landed, Landing::Kind::unsaved, std::nullopt, size);
                             });
}

void CaptureCoordinator::recordCapture(const std::string &kind, bool ok,
                                       const std::optional<std::string> &reason,
                                       std::optional<long long> ms) {
    const auto &hook = CaptureFlowHooks::shared().recordUsage;
    if (!hook)
        return;
    // Can be null when no screen is connected; the event then says the primary screen is not
    // scaled.
    const QScreen *primary = QGuiApplication::primaryScreen();
    // Any ratio above 1 sets the flag, so 1.25 and 2 are reported alike. The failure paths pass a
    // reason and no time, the successful ones a time and no reason.
    hook(CaptureUsageEvent::name,
         CaptureUsageEvent::properties(kind, ok, reason, ms, int(QGuiApplication::screens().size()),
                                       primary && primary->devicePixelRatio() > 1));
}

} // namespace pictavo
