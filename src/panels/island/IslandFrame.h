#pragma once

#include <QRect>
#include <QRectF>
#include <optional>
#include <vector>

namespace pictavo {

// The frame an island host asks the panel to take, made safe: whatever reaches the socket names
// it, and the panel (with its fade's off-screen image) is allocated at that size. The frame is
// kept inside the bounding rectangle of the screens: no larger than it and moved inside it.
namespace IslandFrame {

// None when a number is not finite or there is no screen; a width or height below 1 becomes 1.
std::optional<QRectF> clamped(const QRectF &requested, const std::vector<QRect> &screens);

// The geometries of the screens now (root-window coordinates, y down).
std::vector<QRect> screenGeometries();

} // namespace IslandFrame
} // namespace pictavo
