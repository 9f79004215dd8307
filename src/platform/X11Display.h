#pragma once

// The capture layer's own X connection (internal to src/platform: only .cpp files include it,
// so xcb's headers stay out of everyone else's build). Main thread.

#include <QString>
#include <string>
#include <string_view>
#include <xcb/xcb.h>

namespace pictavo::x11 {

struct Display {
    xcb_connection_t *conn = nullptr;
    xcb_screen_t *screen = nullptr;
    int screenIndex = 0;
    xcb_window_t root() const { return screen->root; }
};

// The shared connection, opened on first use; null with `error` set when there is no X display.
Display *display(std::string *error);

xcb_atom_t atom(xcb_connection_t *c, std::string_view name);

// A property's raw value, empty when it is missing or of another type (XCB_ATOM_ANY takes any).
std::string property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                     std::uint32_t maxWords = 1u << 16);

// A window's title: _NET_WM_NAME (UTF-8) or else WM_NAME.
QString title(xcb_connection_t *c, xcb_window_t w);

} // namespace pictavo::x11
