#pragma once

#include <cstdint>

namespace pictavo {

// Whether other windows hide an X window, worked out from the server's stacking order: a
// viewable top-level window above it that spans all of it. Main thread.
namespace WindowVisibility {

// False without an X display, for a window the server does not know, or one that is unmapped.
bool isCovered(std::uint32_t window);

// Puts a top-level window above its siblings in the server's stacking order (what the
// toolkit's own raise leaves undone without a window manager). False without an X display.
bool raiseToTop(std::uint32_t window);

// Whether a window shown at opacity 0 stays unseen: on X11 with a compositing manager. Without
// one the server draws the window whatever its opacity, and on Wayland the toolkit cannot set a
// window's opacity at all (and the compositor gives a new window the keyboard focus).
bool transparentWindowsStayUnseen();

} // namespace WindowVisibility

} // namespace pictavo
