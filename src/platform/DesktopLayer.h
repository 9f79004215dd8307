#pragma once

#include <cstdint>

namespace pictavo {

// Windows that belong to the desktop layer: above the desktop window that holds the icons,
// below every other window, on every virtual desktop.
namespace DesktopLayer {

// Asks for _NET_WM_STATE_BELOW and _NET_WM_STATE_STICKY and _NET_WM_DESKTOP 0xFFFFFFFF for a
// mapped X window: through the window manager's client messages, and in the window's own
// properties for when no window manager runs. False without an X display.
bool keepBelowOnAllDesktops(std::uint32_t window);

} // namespace DesktopLayer

} // namespace pictavo
