/*
 * Opens a remote desktop share, checks that its screen meets the wanted area and starts a stream
 * cut to that area. Afterwards frames come from the stream, while pointer and wheel calls go to
 * the share's session. open sets both before it hands the object out, so the other methods use
 * them without a null check.
 */
#include "platform/pipewire/RemoteDesktopScreen.h"

#include "platform/pipewire/PipeWireFrame.h"
#include "platform/pipewire/ShareRefusalOf.h"
#include "platform/portal/DesktopPicture.h"
#include "platform/portal/RemoteDesktopSession.h"

#include <QDBusConnection>

namespace pictavo {

struct RemoteDesktopScreen::Session {
    std::unique_ptr<Portal::RemoteDesktopSession> desktop;
    std::uint32_t node = 0;
    QPointF areaCentre; // in the stream's logical pixels
};

namespace {

// A scrolling capture reads the screen at the pace of its own settling: this is plenty.
constexpr int kScrollShareFps = 30;

} // namespace

bool RemoteDesktopScreen::offered() {
    // The static keeps the first answer for the life of the process; a later change on the desktop
    // goes unseen.
    static const bool lent =
        Portal::RemoteDesktopSession::pointerOffered(QDBusConnection::sessionBus());
    return lent;
}

RemoteDesktopScreen::~RemoteDesktopScreen() {
    stream_.reset(); // the stream first, then the share it reads
    session_.reset();
}

RemoteDesktopScreen::Opened RemoteDesktopScreen::open(const Ask &ask) {
    Opened out;
    Portal::ScreenCastAsk castAsk;
    castAsk.showCursor = false; // the pointer sits over the area: it must not show in the page
    castAsk.restoreToken = ask.restoreToken;
    Portal::RemoteDesktopSession::Opened opened =
        Portal::RemoteDesktopSession::open(QDBusConnection::sessionBus(), castAsk);
    if (!opened.session) {
        out.refusal = shareRefusalOf(opened.status);
        out.error = opened.error;
        return out;
    }
    // Taken before the checks that can still fail, so the caller gets the token even when the area
    // or the stream is turned down.
    out.restoreToken = opened.session->restoreToken();
    const Portal::DesktopLayout layout = Portal::layoutOf(Portal::currentOutputs());
    const Portal::ScreenCastStream chosen = opened.session->streams().front();
    const QRect monitor = Portal::desktopPixelsOf(chosen, layout);
    // A partial overlap is enough to go on; only an empty monitor or one wholly apart from the
    // area ends here.
    if (monitor.isEmpty() || !monitor.intersects(ask.desktopPixels)) {
        out.refusal = SharedScreen::Refusal::elsewhere;
        out.error = "the desktop shared a screen the area to capture is not on";
        return out;
    }
    const QRect area = ask.desktopPixels;
    std::string error;
    // The callback runs on the stream's thread once the size is known, perhaps after this function
    // has returned, so it holds copies of both rectangles.
    std::unique_ptr<PipeWireStream> stream = PipeWireStream::open(
        opened.session->takePipeWireFd(), chosen.node, kScrollShareFps,
        [area, monitor](QSize streamSize) {
            return PipeWireFrame::areaInStream(area, monitor, streamSize);
        },
        &error);
    if (!stream) {
        out.refusal = SharedScreen::Refusal::noPipeWire;
        out.error = error;
        return out;
    }
    out.screen.reset(new RemoteDesktopScreen);
    out.screen->session_ = std::make_unique<Session>();
    out.screen->session_->desktop = std::move(opened.session);
    out.screen->session_->node = chosen.node;
    // The pointer's place is in the stream's logical pixels: the desktop's points on that output.
    const double k = layout.pixelsPerPoint > 0 ? layout.pixelsPerPoint : 1.0;
    // Example: a monitor at 1920,0 with k = 2 and an area of 400x200 at 2120,100 has its centre at
    // 2320,200, which is 400,200 within the monitor and 200,100 in logical pixels.
    out.screen->session_->areaCentre = (QRectF(area).center() - QPointF(monitor.topLeft())) / k;
    out.screen->stream_ = std::move(stream);
    out.refusal = SharedScreen::Refusal::none;
    return out;
}

std::optional<PipeWireStream::Frame> RemoteDesktopScreen::newest(std::chrono::milliseconds wait,
                                                                 std::string *error) {
    return stream_->newest(wait, error);
}

void RemoteDesktopScreen::pointAtArea() {
    session_->desktop->movePointer(session_->node, session_->areaCentre);
}

void RemoteDesktopScreen::scrollDown(int notches) {
    session_->desktop->scrollDown(notches);
}

} // namespace pictavo
