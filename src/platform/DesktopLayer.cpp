/*
 * Writes the desktop and state properties on the window itself, then sends the same wishes as
 * client messages to the root window. A true result means the requests were issued, not that a
 * window manager honoured them.
 */
#include "platform/DesktopLayer.h"

#include "platform/X11Display.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace pictavo::DesktopLayer {

bool keepBelowOnAllDesktops(std::uint32_t window) {
    if (!std::getenv("DISPLAY"))
        return false;
    x11::Display *d = x11::display(nullptr);
    if (!d)
        return false;
    xcb_connection_t *c = d->conn;
    const xcb_atom_t state = x11::atom(c, "_NET_WM_STATE");
    const xcb_atom_t below = x11::atom(c, "_NET_WM_STATE_BELOW");
    const xcb_atom_t sticky = x11::atom(c, "_NET_WM_STATE_STICKY");
    const xcb_atom_t desktop = x11::atom(c, "_NET_WM_DESKTOP");
    const std::uint32_t all = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
    const std::string held = x11::property(c, window, state, XCB_ATOM_ATOM);
    // The property arrives as raw bytes, four per atom. Starting from the atoms already held keeps
    // the window's other states through the replace below.
    std::vector<xcb_atom_t> atoms(held.size() / 4);
    std::memcpy(atoms.data(), held.data(), atoms.size() * 4);
    for (xcb_atom_t a : {below, sticky})
        if (std::find(atoms.begin(), atoms.end(), a) == atoms.end())
            atoms.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    x11::rootClientMessage(*d, window, desktop, {all, 1});
    x11::rootClientMessage(*d, window, state, {1, below, sticky, 1}); // 1: add
    // xcb buffers requests, so without the flush they could stay unsent.
    xcb_flush(c);
    return true;
}

} // namespace pictavo::DesktopLayer
