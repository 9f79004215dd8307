#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <optional>

namespace pictavo {

// Where and how large a new editor window opens. Pure: the caller passes the screen.
namespace EditorWindowGeometry {

inline constexpr int minWidth = 880;
inline constexpr int minHeight = 400;
inline constexpr int cascadeStep = 32;

// The content size for a capture of `pointSize` on a screen whose available area is
// `visibleFrame`: the capture plus its margins, raised to 880 x 560, then capped at 85 % of the
// screen (on a small screen the cap wins over the floor). Without a screen the floor alone.
QSize contentSize(QSizeF pointSize, const std::optional<QSize> &visibleFrame);

// The top-left corner of a new window: centred on the available area, or, when an editor window
// was registered before, that window's corner moved 32 right and 32 down (no wrap at the edge).
QPoint origin(QSize windowSize, const QRect &visibleFrame,
              const std::optional<QPoint> &previousOrigin);

} // namespace EditorWindowGeometry

} // namespace pictavo
