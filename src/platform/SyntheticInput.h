#pragma once

#include <QPoint>

namespace pictavo {

// Pointer input made by the application itself (the scrolling capture's wheel), through the X
// server's XTest extension. Positions are root-window pixels. Main thread.
namespace SyntheticInput {

// Whether the server lets this client post input (the XTest extension is there).
bool trusted();
// Moves the pointer; false without an X display.
bool warpPointer(QPoint rootPixel);
// Turns the wheel down (the content moves up) by whole notches; false when it could not.
bool scrollDown(int notches);

} // namespace SyntheticInput

} // namespace pictavo
