#pragma once

#include <cstdint>
#include <string_view>

namespace pictavo {

// What the window manager says of a top-level window, read from the window itself rather than
// from the toolkit: Qt's xcb plugin can miss an iconify done by the window manager (a second
// minimise from the task bar leaves its state "active" while the window is unmapped), and a
// window it believes shown is then never mapped again. Main thread.
namespace WindowManagerState {

enum class Shown {
    normal,    // mapped and managed
    iconic,    // minimised: unmapped by the window manager, WM_STATE Iconic
    withdrawn, // not managed (hidden by its program)
    unknown,   // no X server (a Wayland session), no window manager, or not a known window
};

// The first word of a WM_STATE property's value as stored (ICCCM 4.1.3.1: 0 withdrawn, 1 normal,
// 3 iconic), in the server's byte order; unknown for anything shorter or another number.
Shown fromWmState(std::string_view raw);

// The window's WM_STATE as its window manager set it. Unknown off the xcb platform: a Wayland
// compositor tells its clients nothing of minimising, and the toolkit's own activation is all
// there is.
Shown shown(std::uint32_t window);

// Brings an iconic window back: maps it (the ICCCM way out of the iconic state) and asks the
// window manager to activate it with a _NET_ACTIVE_WINDOW message from an application, which
// also raises it and gives it the focus. False off the xcb platform.
bool restoreAndActivate(std::uint32_t window);

} // namespace WindowManagerState

} // namespace pictavo
