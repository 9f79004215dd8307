#pragma once

#include "platform/pipewire/PipeWireStream.h"
#include "platform/pipewire/ShareRefusal.h"

#include <QSize>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QDBusConnection;

namespace pictavo {

namespace Portal {
class ScreenCastSession;
}

// One window a Wayland desktop shares: the ScreenCast portal's window source (its chooser asks
// the user which window) and the PipeWire stream of that window's own pixels, whole, for as long
// as this object lives. Opened on the main thread; `newest` on any one thread.
class SharedWindow {
public:
    using Refusal = ShareRefusal; // never `elsewhere`: a window is shared whole

    struct Opened {
        std::unique_ptr<SharedWindow> window; // null unless `refusal` is none
        Refusal refusal = Refusal::refused;
        std::string error; // English, for the diagnostic log
    };
    // `maxFps`: a capture wants one frame, a live view the rate it shows. On the session bus,
    // or on `bus`.
    static Opened open(bool showCursor, int maxFps);
    static Opened open(const QDBusConnection &bus, bool showCursor, int maxFps);

    ~SharedWindow();
    SharedWindow(const SharedWindow &) = delete;
    SharedWindow &operator=(const SharedWindow &) = delete;

    // The window's newest picture (RGB32, the stream's size); see PipeWireStream::newest.
    std::optional<PipeWireStream::Frame> newest(std::chrono::milliseconds wait, std::string *error);
    // The window's size in desktop points where the desktop said it; empty otherwise.
    QSize pointSize() const { return pointSize_; }
    // Whether the desktop draws the pointer into the frames.
    bool pointerDrawn() const { return pointerDrawn_; }
    std::uint64_t framesReceived() const;

private:
    SharedWindow();
    std::unique_ptr<Portal::ScreenCastSession> cast_;
    std::unique_ptr<PipeWireStream> stream_;
    QSize pointSize_;
    bool pointerDrawn_ = false;
};

} // namespace pictavo
