#pragma once

namespace pictavo {

// Which display server this process runs under. Decided once, at the first question, from the
// environment the desktop started us with, and never asked again: the capture layer routes each
// call to the X or the portal back end from it, and nothing above this layer needs to know.
namespace Session {

enum class Kind {
    x11,     // the X server's root window, read directly
    wayland, // no client reads the screen: pictures come from the desktop portals
};

Kind kind();
bool isWayland();

// The rule itself, for the values of XDG_SESSION_TYPE and WAYLAND_DISPLAY (null when unset). A
// Wayland session counts even where XWayland also set DISPLAY: its root shows only X clients.
Kind kindFrom(const char *sessionType, const char *waylandDisplay);

} // namespace Session

} // namespace pictavo
