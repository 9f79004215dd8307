#pragma once

#include <QImage>
#include <optional>

namespace pictavo {

// The desktop background as X holds it: the pixmap that wallpaper setters publish on the root
// window under "_XROOTPMAP_ID" (or "ESETROOT_PMAP_ID"). Absent without an X display, without
// such a pixmap, or when it cannot be read. Callable from any thread: it opens its own
// connection.
namespace RootBackground {

std::optional<QImage> capture();

} // namespace RootBackground

} // namespace pictavo
