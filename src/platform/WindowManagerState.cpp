#include "platform/WindowManagerState.h"

#include "platform/X11Display.h"

#include <QGuiApplication>
#include <cstring>

namespace pictavo::WindowManagerState {

namespace {

x11::Display *xcbDisplay() {
    // The window ids the caller holds are X ids only on the xcb platform.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return x11::display(nullptr);
}

} // namespace

Shown fromWmState(std::string_view raw) {
    std::uint32_t state = 0;
    if (raw.size() < sizeof state)
        return Shown::unknown;
    std::memcpy(&state, raw.data(), sizeof state);
    switch (state) {
    case 0:
        return Shown::withdrawn;
    case 1:
        return Shown::normal;
    case 3:
        return Shown::iconic;
    default:
        return Shown::unknown;
    }
}

Shown shown(std::uint32_t window) {
    x11::Display *d = xcbDisplay();
    if (!d || window == 0)
        return Shown::unknown;
    const xcb_atom_t wmState = x11::atom(d->conn, "WM_STATE");
    if (wmState == XCB_ATOM_NONE)
        return Shown::unknown;
    // Two words: the state and the icon window.
    return fromWmState(x11::property(d->conn, window, wmState, wmState, 2));
}

bool restoreAndActivate(std::uint32_t window) {
    x11::Display *d = xcbDisplay();
    if (!d || window == 0)
        return false;
    xcb_connection_t *c = d->conn;
    xcb_map_window(c, window);
    // The source 1: an application; no timestamp; no window of ours active.
    x11::rootClientMessage(*d, window, x11::atom(c, "_NET_ACTIVE_WINDOW"),
                           {1, XCB_CURRENT_TIME, XCB_NONE});
    xcb_flush(c);
    return true;
}

} // namespace pictavo::WindowManagerState
