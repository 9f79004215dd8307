#pragma once

#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The X display's managed windows, frontmost first: the window manager's stacking list
// (_NET_CLIENT_LIST_STACKING, else _NET_CLIENT_LIST); without a window manager, the root's
// mapped top-level windows. Main thread.
namespace WindowList {

struct Window {
    std::uint32_t id = 0;
    QRect frame;            // root pixels
    QString title;          // _NET_WM_NAME or WM_NAME
    QString appClass;       // WM_CLASS's class part: the application's identifier on X
    std::int64_t pid = 0;   // _NET_WM_PID; 0 when unknown
    bool isDesktop = false; // _NET_WM_WINDOW_TYPE_DESKTOP: the window that draws the wallpaper
};

// Viewable windows only. None when there is no X display; none listed on a Wayland session.
std::optional<std::vector<Window>> onScreen(std::string *error);

} // namespace WindowList

} // namespace pictavo
