#include "capture/flows/WaylandScroll.h"

#include "capture/CaptureEngine.h"
#include "capture/CaptureError.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/recording/PipeWireFrameSource.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "platform/DebugLog.h"
#include "platform/pipewire/RemoteDesktopScreen.h"
#include "platform/pipewire/SharedScreen.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <memory>

namespace pictavo::WaylandScroll {

namespace {

using namespace std::chrono_literals;

// The desktop sends its first picture as the stream starts; a share silent this long is broken.
constexpr int kFirstFrameWaitMs = 5000;
constexpr int kFirstFrameLookMs = 50;
// How long the run's notice shows before the first page is read: the instruction to scroll by
// hand is longer to read than the word that the page scrolls by itself.
constexpr int kByHandNoticeMs = 3000;
constexpr int kDrivenNoticeMs = 1500;

QString toastFor(SharedScreen::Refusal refusal) {
    using R = SharedScreen::Refusal;
    switch (refusal) {
    case R::cancelled:
        return LE(QStringLiteral("画面の共有がキャンセルされたため、キャプチャしませんでした"));
    case R::timedOut:
        return LE(QStringLiteral("デスクトップが画面の共有に応答しませんでした"));
    case R::noPortal:
        return LE(QStringLiteral("このデスクトップには画面を共有するポータルがないため、スクロール"
                                 "キャプチャは使えません"));
    case R::noPipeWire:
        return LE(QStringLiteral("PipeWire に接続できないため、共有された画面を読み取れません"));
    case R::elsewhere:
        return LE(QStringLiteral("共有された画面にキャプチャする範囲がありません"));
    case R::refused:
    case R::none:
        break;
    }
    return LE(QStringLiteral("デスクトップが画面の共有を許可しませんでした"));
}

// The share one run reads: a screen with a lent pointer, or a screen alone.
struct Share {
    std::unique_ptr<RemoteDesktopScreen> driven;
    std::unique_ptr<SharedScreen> watched;

    std::optional<PipeWireStream::Frame> newest(std::string *error) {
        return driven ? driven->newest(0ms, error) : watched->newest(0ms, error);
    }
};

// Keeps `key`'s token when the desktop gave a new one.
void keepToken(const char *key, const QString &given) {
    Settings &settings = Settings::shared();
    if (!given.isEmpty() && given.toStdString() != settings.defaults().string(key).value_or(""))
        settings.setString(key, given.toStdString());
}

QString storedToken(const char *key) {
    return QString::fromStdString(Settings::shared().defaults().string(key).value_or(""));
}

// The share of `pixels`: with a pointer where the desktop lends one, else the screen alone;
// none with the toast shown when the desktop refuses.
std::shared_ptr<Share> openShare(const QRect &pixels) {
    auto share = std::make_shared<Share>();
    if (RemoteDesktopScreen::offered()) {
        RemoteDesktopScreen::Ask ask;
        ask.desktopPixels = pixels;
        ask.restoreToken = storedToken(remoteDesktopRestoreTokenKey);
        RemoteDesktopScreen::Opened opened = RemoteDesktopScreen::open(ask);
        keepToken(remoteDesktopRestoreTokenKey, opened.restoreToken);
        if (opened.screen) {
            share->driven = std::move(opened.screen);
            return share;
        }
        DebugLog::log("scroll: no pointer from the desktop: " + opened.error);
        // A desktop that has the interface but no pointer to lend still shares the screen.
        if (opened.refusal != SharedScreen::Refusal::noPortal) {
            CaptureFlowHooks::showToast(toastFor(opened.refusal), 2.5);
            return nullptr;
        }
    }
    SharedScreen::Ask ask;
    ask.desktopPixels = pixels;
    ask.showCursor = false; // the user's pointer over the page must not be stitched into it
    ask.restoreToken = storedToken(screenCastRestoreTokenKey);
    SharedScreen::Opened opened = SharedScreen::open(ask);
    keepToken(screenCastRestoreTokenKey, opened.restoreToken);
    if (!opened.screen) {
        DebugLog::log("scroll: the desktop shares no screen: " + opened.error);
        CaptureFlowHooks::showToast(toastFor(opened.refusal), 2.5);
        return nullptr;
    }
    share->watched = std::move(opened.screen);
    return share;
}

ScrollCapture::Environment environmentFor(std::shared_ptr<Share> share) {
    ScrollCapture::Environment env = ScrollCapture::Environment::live();
    env.captureRect = [share](const QRectF &) {
        std::string error;
        const std::optional<PipeWireStream::Frame> frame = share->newest(&error);
        if (!frame)
            throw CaptureError(CaptureError::Kind::screenUnreadable, error);
        return frame->image;
    };
    // The desktop's own question stood for the permission.
    env.trusted = [] { return true; };
    // The desktop places the program's windows where it likes and does not say where (a toast
    // meant for the screen's bottom shows in its middle): every one shown leaves the screen for
    // the run, not only those meant to lie over the area.
    env.hideOwnWindows = [hide = env.hideOwnWindows](const QRectF &) {
        constexpr double everywhere = 1e7;
        hide(QRectF(-everywhere, -everywhere, 2 * everywhere, 2 * everywhere));
    };
    env.byHand = !share->driven;
    // Every window leaves the screen for the run (below): the notice is read first.
    env.noticeMs = share->driven ? kDrivenNoticeMs : kByHandNoticeMs;
    env.warpPointer = [share](QPointF) {
        if (share->driven)
            share->driven->pointAtArea();
    };
    env.scrollDown = [share](int notches) {
        if (share->driven)
            share->driven->scrollDown(notches);
    };
    return env;
}

// Starts the capture once the share has sent its first picture (the main thread does not wait
// for it).
void startOnFirstFrame(std::shared_ptr<Share> share, QRectF screenRect, int waitedMs) {
    std::string error;
    if (share->newest(&error)) {
        DebugLog::log(share->driven ? "scroll: the desktop lent its pointer: the page is scrolled"
                                    : "scroll: the page is scrolled by hand");
        ScrollCapture::run(screenRect, environmentFor(std::move(share)));
        return;
    }
    if (waitedMs >= kFirstFrameWaitMs) {
        DebugLog::log("scroll: the shared screen sent no picture: " + error);
        CaptureFlowHooks::showToast(LE(QStringLiteral("キャプチャに失敗しました")), 2.0);
        return;
    }
    QTimer::singleShot(kFirstFrameLookMs, QCoreApplication::instance(),
                       [share = std::move(share), screenRect, waitedMs] {
                           startOnFirstFrame(share, screenRect, waitedMs + kFirstFrameLookMs);
                       });
}

} // namespace

void run(const QRectF &screenRect) {
    QRect pixels;
    try {
        pixels = CaptureEngine::rootPixels(screenRect).toAlignedRect();
    } catch (const CaptureError &e) {
        DebugLog::log(std::string("scroll: ") + e.what());
        CaptureFlowHooks::showToast(LE(QStringLiteral("キャプチャに失敗しました")), 2.0);
        return;
    }
    if (std::shared_ptr<Share> share = openShare(pixels))
        startOnFirstFrame(std::move(share), screenRect, 0);
}

} // namespace pictavo::WaylandScroll
