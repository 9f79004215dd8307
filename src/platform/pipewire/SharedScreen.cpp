/*
 * Turns a screen cast share into a stream of one area: open asks the portal, checks the shared
 * output against the area, starts the stream and waits briefly for a first picture. On a still
 * screen a screenshot is handed to the stream instead, so that newest has something to return. The
 * object holds the share for as long as the stream reads from it.
 */
#include "platform/pipewire/SharedScreen.h"

#include "platform/DebugLog.h"
#include "platform/pipewire/PipeWireFrame.h"
#include "platform/pipewire/ShareRefusalOf.h"
#include "platform/portal/DesktopPicture.h"
#include "platform/portal/PortalScreenCapture.h"
#include "platform/portal/ScreenCastSession.h"

#include <QDBusConnection>

namespace pictavo {

struct SharedScreen::Session {
    std::unique_ptr<Portal::ScreenCastSession> cast;
};

namespace {

// A desktop sends its first picture as the stream starts, or, like wlroots' portal, only once
// something on the screen changes: after this long the area's screenshot stands for it.
constexpr std::chrono::milliseconds kFirstFrameGrace{1500};

std::string sizeText(QSize s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

} // namespace

SharedScreen::~SharedScreen() {
    stream_.reset(); // the stream first, then the share it reads
    session_.reset();
}

SharedScreen::Opened SharedScreen::open(const Ask &ask) {
    Opened out;
    Portal::ScreenCastAsk castAsk;
    castAsk.showCursor = ask.showCursor;
    castAsk.restoreToken = ask.restoreToken;
    Portal::ScreenCastSession::Opened cast =
        Portal::ScreenCastSession::open(QDBusConnection::sessionBus(), castAsk);
    if (!cast.session) {
        out.refusal = shareRefusalOf(cast.status);
        out.error = cast.error;
        return out;
    }
    // Stored before the area and stream checks, so that each later return still carries the token
    // to the caller.
    out.restoreToken = cast.session->restoreToken();

    // The desktop shares one output: the area must lie on it.
    const Portal::DesktopLayout layout = Portal::layoutOf(Portal::currentOutputs());
    const Portal::ScreenCastStream chosen = cast.session->streams().front();
    const QRect monitor = Portal::desktopPixelsOf(chosen, layout);
    // An area that only partly lies on the shared output passes; one without a common pixel does
    // not.
    if (monitor.isEmpty() || !monitor.intersects(ask.desktopPixels)) {
        out.refusal = Refusal::elsewhere;
        out.error = "the desktop shared a screen the area to record is not on";
        return out;
    }
    const QRect area = ask.desktopPixels;
    std::string error;
    // A pointer sent beside the frames is drawn into them here.
    const bool pointerBeside = cast.session->cursor() == Portal::ScreenCastCursor::metadata;
    // The stream owns the descriptor from here on, also when it fails to open. The callback
    // captures the rectangles by value because it runs later on the stream's thread.
    std::unique_ptr<PipeWireStream> stream = PipeWireStream::open(
        cast.session->takePipeWireFd(), chosen.node, ask.fps,
        [area, monitor](QSize streamSize) {
            const QRect cut = PipeWireFrame::areaInStream(area, monitor, streamSize);
            DebugLog::log("recording: the shared screen is " + sizeText(streamSize) +
                          " pixels for a monitor of " + sizeText(monitor.size()) +
                          "; the area is " + sizeText(cut.size()) + " at " +
                          std::to_string(cut.x()) + "," + std::to_string(cut.y()));
            return cut;
        },
        pointerBeside ? PipeWireStream::Pointer::fromMetadata : PipeWireStream::Pointer::asSent,
        &error);
    if (!stream) {
        out.refusal = Refusal::noPipeWire;
        out.error = error;
        return out;
    }
    out.screen.reset(new SharedScreen);
    // Read while cast.session is still set, as it is moved away just below. Metadata counts as
    // drawn because the stream paints that pointer in itself.
    out.screen->pointerDrawn_ =
        pointerBeside || cast.session->cursor() == Portal::ScreenCastCursor::embedded;
    out.screen->session_ = std::make_unique<Session>();
    out.screen->session_->cast = std::move(cast.session);
    out.screen->stream_ = std::move(stream);
    // Needs stream_ in place. It can hold the caller for the whole grace time and the screenshot
    // after it, but its failure does not fail the share.
    out.screen->seedIfStill(area);
    out.refusal = Refusal::none;
    return out;
}

void SharedScreen::seedIfStill(const QRect &area) {
    std::string silence;
    // Only the arrival of a frame matters here, not its pixels. A stream that failed or ended also
    // falls through to the screenshot, and seed then answers false.
    if (stream_->newest(kFirstFrameGrace, &silence))
        return;
    std::string error;
    const QImage shot = PortalScreenCapture::grab(area, &error);
    if (shot.isNull()) {
        DebugLog::log("recording: " + silence + ", and no screenshot stands for it: " + error);
        return;
    }
    // A real frame may have come while the screenshot was being taken; seed then changes nothing,
    // so the older picture cannot replace it.
    if (stream_->seed(shot))
        DebugLog::log("recording: " + silence + "; a screenshot of the area is the first frame");
}

std::optional<PipeWireStream::Frame> SharedScreen::newest(std::chrono::milliseconds wait,
                                                          std::string *error) {
    return stream_->newest(wait, error);
}

std::uint64_t SharedScreen::framesReceived() const {
    return stream_->received();
}

} // namespace pictavo
