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

// Gives the keyboard to `window` once it is mapped. Two ways a reopened panel lost it: Qt asks X
// for the focus with the time of the last event it saw, older than the server's own revert at
// the hide, so the request was ignored; and when X did give the focus back before Qt had let go
// of the window, Qt saw no change and its widgets kept no active window. Either way Escape went
// nowhere. Nothing without X11.
void takeKeyboardWhenMapped(QWidget *window);

} // namespace pictavo::QAPanelWindowFlags
