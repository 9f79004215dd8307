/*
 * Opens a share of one window and reads its stream uncut. The object then keeps the share and the
 * stream together, and its reads go straight to the stream.
 */
#include "platform/pipewire/SharedWindow.h"

#include "platform/pipewire/ShareRefusalOf.h"
#include "platform/portal/ScreenCastSession.h"

#include <QDBusConnection>
#include <QRect>

namespace pictavo {

// Defined here, where ScreenCastSession is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to destroy it.
SharedWindow::SharedWindow() = default;

SharedWindow::~SharedWindow() {
    stream_.reset(); // the stream first, then the share it reads
    cast_.reset();
}

SharedWindow::Opened SharedWindow::open(bool showCursor, int maxFps) {
    return open(QDBusConnection::sessionBus(), showCursor, maxFps);
}

SharedWindow::Opened SharedWindow::open(const QDBusConnection &bus, bool showCursor, int maxFps) {
    Opened out;
    Portal::ScreenCastSession::Opened cast =
        Portal::ScreenCastSession::open(bus, Portal::ScreenCastAsk::oneWindow(showCursor));
    if (!cast.session) {
        out.refusal = shareRefusalOf(cast.status);
        out.error = cast.error;
        return out;
    }
    // One window was asked for: its stream is the first (and only) one.
    const Portal::ScreenCastStream chosen = cast.session->streams().front();
    std::string error;
    // The area is the whole stream whatever its size: 800x600 gives 0,0 800x600.
    std::unique_ptr<PipeWireStream> stream = PipeWireStream::open(
        cast.session->takePipeWireFd(), chosen.node, maxFps,
        [](QSize streamSize) { return QRect(QPoint(0, 0), streamSize); }, &error);
    if (!stream) {
        out.refusal = Refusal::noPipeWire;
        out.error = error;
        return out;
    }
    out.window.reset(new SharedWindow);
    // The cursor mode has to be read before cast.session is moved into the window.
    out.window->pointerDrawn_ = cast.session->cursor() == Portal::ScreenCastCursor::embedded;
    // Otherwise pointSize_ keeps QSize's default of -1 by -1, which isEmpty reports as empty.
    if (chosen.hasSize)
        out.window->pointSize_ = chosen.size;
    out.window->cast_ = std::move(cast.session);
    out.window->stream_ = std::move(stream);
    out.refusal = Refusal::none;
    return out;
}

std::optional<PipeWireStream::Frame> SharedWindow::newest(std::chrono::milliseconds wait,
                                                          std::string *error) {
    return stream_->newest(wait, error);
}

std::uint64_t SharedWindow::framesReceived() const {
    return stream_->received();
}

} // namespace pictavo
