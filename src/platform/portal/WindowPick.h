#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>

class QDBusConnection;

namespace pictavo::Portal {

// How a Wayland desktop lets one window's pixels be taken, since it shows no client the list of
// windows: its ScreenCast chooser with a window source, else the Screenshot portal's own picker
// (the interactive screenshot), else not at all.
enum class WindowPickWay {
    windowShare,   // ScreenCast with types = window: one frame is the window's own pixels
    desktopPicker, // Screenshot with interactive = true: the desktop's dialog picks
    none,          // neither portal can pick a window
};

// The way for what the portals offer: `sourceTypes` is ScreenCast's AvailableSourceTypes (none
// where no ScreenCast portal answers), `screenshotOffered` whether a Screenshot portal answers.
WindowPickWay windowPickWayFor(std::optional<std::uint32_t> sourceTypes, bool screenshotOffered);

// The same, asked of the desktop on `bus` (two property reads, each bounded in time), or on the
// session bus.
WindowPickWay windowPickWay(const QDBusConnection &bus);
WindowPickWay windowPickWay();

// The desktop's own picker (Screenshot with interactive = true) on the session bus: the picture
// of what the user picked there, or why none.
struct PickedPicture {
    QImage image;           // null when none
    bool cancelled = false; // dismissed in the desktop's dialog; else it refused or is absent
    std::string error;      // English, for the diagnostic log
};
PickedPicture pickWithDesktopPicker();

} // namespace pictavo::Portal
