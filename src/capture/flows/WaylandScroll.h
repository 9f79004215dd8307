#pragma once

#include "capture/flows/ScrollCapture.h"

#include <QRectF>

namespace pictavo {

// The scrolling capture on a Wayland desktop, whose compositor neither shows a client the screen
// nor lets it turn other windows' wheels. Where the desktop lends a pointer (the RemoteDesktop
// portal, one question to the user for the screen and the pointer) the program scrolls the page
// as on X11; elsewhere the screen is only shared (ScreenCast) and the user scrolls by hand while
// each changed picture is stitched. Either way the frames come from the share's PipeWire stream
// and the stitching is ScrollCapture's. The desktop's restore tokens are kept in the settings.
namespace WaylandScroll {

// Main thread; returns at once (the desktop's question runs the event loop meanwhile). Every
// refusal ends it with one toast.
void run(const QRectF &screenRect);

// The settings keys of the desktops' restore tokens: a remote desktop share's is not good for a
// plain screen share, nor the other way round.
inline constexpr const char *remoteDesktopRestoreTokenKey = "remoteDesktopRestoreToken";

} // namespace WaylandScroll

} // namespace pictavo
