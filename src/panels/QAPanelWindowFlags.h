#pragma once

class QWidget;

namespace pictavo::QAPanelWindowFlags {

// Makes `window` a floating panel as the cards and pins are: frameless, above ordinary windows,
// never taking focus or activating the application when shown, translucent where a compositing
// manager blends it.
void makeFloatingPanel(QWidget *window);

// Puts the (native) window on every desktop: _NET_WM_DESKTOP 0xFFFFFFFF, set on the window
// before it is mapped and asked of the window manager once it is. Nothing without X11.
void showOnAllDesktops(QWidget *window);

// Makes `window`, reopened soon after a hide, the active window once it is mapped: X gave the
// keyboard back before Qt had let go of the window, so Qt saw no change and its widgets kept no
// active window, and Escape went nowhere. Nothing without X11.
void becomeActiveWhenMapped(QWidget *window);

} // namespace pictavo::QAPanelWindowFlags
