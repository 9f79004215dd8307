#pragma once

#include "platform/pipewire/PipeWireStream.h"
#include "platform/pipewire/SharedScreen.h"

#include <QRect>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace pictavo {

// An area of a screen a Wayland desktop shares together with a pointer it lends the program
// (the RemoteDesktop portal): the PipeWire stream cut to the area, and the pointer placed and the
// wheel turned over it, as a scrolling capture needs. Opened on the main thread; `newest` on any
// one thread, the pointer on the main thread.
class RemoteDesktopScreen {
public:
    // Whether this desktop lends a pointer at all; asked once, without a question to the user.
    static bool offered();

    struct Ask {
        QRect desktopPixels;  // the capture layer's root pixels
        QString restoreToken; // an earlier remote desktop share's
    };
    struct Opened {
        std::unique_ptr<RemoteDesktopScreen> screen; // null unless `refusal` is none
        SharedScreen::Refusal refusal = SharedScreen::Refusal::refused;
        std::string error;    // English, for the diagnostic log
        QString restoreToken; // for the next share; empty when the desktop gave none
    };
    static Opened open(const Ask &ask);

    ~RemoteDesktopScreen();

    std::optional<PipeWireStream::Frame> newest(std::chrono::milliseconds wait, std::string *error);
    // The pointer to the middle of the area.
    void pointAtArea();
    // The wheel `notches` towards the user: the content under the pointer moves up.
    void scrollDown(int notches);

private:
    RemoteDesktopScreen() = default;
    struct Session;
    std::unique_ptr<Session> session_;
    std::unique_ptr<PipeWireStream> stream_;
};

} // namespace pictavo
