// The coordinator's frozen-screen and timed flows: variants of the area capture that photograph
// the screen first, or count down before capturing.
#include "capture/flows/CaptureCoordinator.h"

#include "capture/CaptureFlowHooks.h"
#include "capture/flows/SelectionGeometry.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/geometry/Geometry.h"
#include "platform/DebugLog.h"
#include "platform/ScreenSpace.h"

#include <QElapsedTimer>
#include <QScreen>

namespace pictavo {

// Photographs the display before the selection opens, so the user chooses on a still picture and
// the result is cut from that same picture. The paths that end here report to the caller through
// land; a chosen area passes that duty to cropFrozen.
void CaptureCoordinator::captureAreaFrozen(Landed landed) {
    // Asked from the event loop: another capture may have opened since the request.
    if (busy()) {
        land(landed, Landing::Kind::refused);
        return;
    }
    std::optional<std::pair<CapturedImage, QScreen *>> photograph;
    try {
        photograph = engine_.captureDisplayUnderMouseWithScreen();
    } catch (const std::exception &e) {
        DebugLog::log(std::string("capture: freezing the screen failed — ") + e.what());
    }
    // An exception leaves the photograph empty, so it meets a missing screen and a null image in
    // this one failure path.
    if (!photograph || !photograph->second || photograph->first.cgImage.isNull()) {
        CaptureFlowHooks::showToast(LE(QStringLiteral("画面のフリーズに失敗しました")), 2.0);
        recordCapture("area", false, "freeze_failed", std::nullopt);
        land(landed, Landing::Kind::failed);
        return;
    }
    const CapturedImage picture = photograph->first;
    QScreen *screen = photograph->second;
    beginSelection(SelectionSession::Mode::area,
                   SelectionSession::FrozenBackground{picture.cgImage, screen},
                   [this, picture, screen, landed](const SelectionSession::Outcome &outcome) {
                       if (outcome.kind != SelectionSession::Outcome::Kind::area) {
                           land(landed, Landing::Kind::cancelled);
                           return;
                       }
                       // Remembered before the crop, so it is kept even when the crop fails.
                       lastAreaRect_ = outcome.rect;
                       cropFrozen(outcome.rect, picture, screen, landed);
                   });
}

void CaptureCoordinator::cropFrozen(const QRectF &screenRect, const CapturedImage &photograph,
                                    QScreen *screen, const Landed &landed) {
    QElapsedTimer clock;
    // Started after the choice is made: the recorded time is that of the cut, not of the user's
    // selecting.
    clock.start();
    // Brought into display coordinates first, to be comparable with the screen's geometry in the
    // next step.
    const QRectF displayRect = ScreenSpace::toDisplay(screenRect, Geometry::primaryScreenHeight());
    const std::optional<QRect> pixels = SelectionGeometry::photographPixels(
        displayRect, QRectF(screen->geometry()), photograph.cgImage.size());
    // A selection with no matching pixels becomes a null image, which the check below treats like
    // a failed copy.
    QImage cut = pixels ? photograph.cgImage.copy(*pixels) : QImage();
    if (cut.isNull()) {
        CaptureFlowHooks::showToast(LE(QStringLiteral("キャプチャに失敗しました")), 2.0);
        recordCapture("area", false, "crop_failed", std::nullopt);
        land(landed, Landing::Kind::failed);
        return;
    }
    recordCapture("area", true, std::nullopt, clock.elapsed());
    // The pixels come from the photograph, the size in points from the selection: 600x400 pixels
    // cut for a 300x200 selection stay 300x200 points.
    handle(CapturedImage(std::move(cut), screenRect.size()), landed);
}

void CaptureCoordinator::captureWithTimer() {
    // Read before the selection opens; a change made while the user is selecting does not affect
    // this countdown.
    const std::int64_t seconds = Settings::shared().int_(SettingsKeys::selfTimerSeconds);
    beginSelection(SelectionSession::Mode::area, std::nullopt,
                   [this, seconds](const SelectionSession::Outcome &outcome) {
                       if (outcome.kind != SelectionSession::Outcome::Kind::area)
                           return;
                       lastAreaRect_ = outcome.rect;
                       if (const auto &hide = CaptureFlowHooks::shared().hideApplication)
                           hide();
                       // Past a day a countdown is surely a mistaken setting; it still counts,
                       // but an int must hold it.
                       const int n = int(std::clamp<std::int64_t>(seconds, 0, 86400));
                       runCountdown(n, outcome.rect);
                   });
}

// Each step schedules the next through the event loop, so the calls do not nest. From 3 it
// announces 3, 2 and 1, one second apart, and captures when it reaches 0.
void CaptureCoordinator::runCountdown(int secondsLeft, const QRectF &screenRect) {
    if (secondsLeft <= 0) {
        snapRect(screenRect);
        return;
    }
    CaptureFlowHooks::showToast(LE(QStringLiteral("%d 秒後にキャプチャします"), secondsLeft), 0.9);
    CaptureFlowHooks::runLater(
        1000, [this, secondsLeft, screenRect] { runCountdown(secondsLeft - 1, screenRect); });
}

} // namespace pictavo
