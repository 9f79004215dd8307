#pragma once

#include "platform/pipewire/PipeWireStream.h"
#include "platform/pipewire/ShareRefusal.h"

#include <QRect>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace pictavo {

// An area of the screen shared by a Wayland desktop for a recording: the ScreenCast portal's
// share of the output the area lies on (the desktop may ask the user first) and its PipeWire
// stream, cut to the area. Opened on the main thread; `newest` on any one thread.
class SharedScreen {
public:
    using Refusal = ShareRefusal;

    struct Ask {
        QRect desktopPixels; // the capture layer's root pixels
        bool showCursor = true;
        int fps = 30;
        QString restoreToken; // an earlier share's, so that the desktop need not ask again
    };

    struct Opened {
        std::unique_ptr<SharedScreen> screen; // null unless `refusal` is none
        Refusal refusal = Refusal::refused;
        std::string error; // English, for the diagnostic log
        // The token the desktop gave for the next share (empty when none): kept by the caller,
        // also when the stream could not be read after the desktop agreed.
        QString restoreToken;
    };
    static Opened open(const Ask &ask);

    ~SharedScreen();

    // The newest picture of the area; see PipeWireStream::newest.
    std::optional<PipeWireStream::Frame> newest(std::chrono::milliseconds wait, std::string *error);
    // Whether the frames show the pointer (the desktop draws it in, or sends it beside them and
    // it is drawn in here).
    bool pointerDrawn() const { return pointerDrawn_; }
    std::uint64_t framesReceived() const;

private:
    SharedScreen() = default;
    // Waits a moment for the desktop's first picture and, when none came, takes the area's
    // (desktop pixels) screenshot in its place. Main thread.
    void seedIfStill(const QRect &area);
    struct Session;
    std::unique_ptr<Session> session_;
    std::unique_ptr<PipeWireStream> stream_;
    bool pointerDrawn_ = false;
};

} // namespace pictavo
