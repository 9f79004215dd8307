#pragma once

#include "document/Tool.h"

#include <QImage>
#include <QPixmap>
#include <QSizeF>

namespace pictavo {

// The small inspector pictures no symbol provides, drawn in code in black on transparent (the
// controls tint them): counter shapes, corner styles, the shape tool, line kinds, dashes, text
// boxes and line ends. Coordinates are in points with the origin at the bottom left; each image
// is drawn at the device pixel ratio given.
namespace InspectorIcons {

inline constexpr QSizeF shapeKindSize{16, 16};
inline constexpr QSizeF cornerStyleSize{24, 24};
inline constexpr QSizeF shapeToolSize{16, 16};
inline constexpr QSizeF lineKindSize{24, 16};
inline constexpr QSizeF dashStyleSize{26, 16};
inline constexpr QSizeF textBoxModeSize{30, 20};
inline constexpr QSizeF lineEndSize{28, 16};

// 0 circle, 1 rounded square, 2 balloon, 3 square balloon; other codes the circle.
QImage shapeKindIcon(int code, double dpr = 2);
// 0 rounded, 1 scooped, 2 bevelled; other codes rounded.
QImage cornerStyleIcon(int code, double dpr = 2);
// A square and, in front with a gap cut around it, a circle.
QImage shapeToolIcon(double dpr = 2);
// leader, curve; every other tool a straight line.
QImage lineKindIcon(Tool tool, double dpr = 2);
// 0 solid, 1 dashed, 2 dotted, 3 tapered; other codes solid.
QImage dashStyleIcon(int code, double dpr = 2);
// 0 bars alone, 1 one box, 2 a box per line, 3 a capsule per line; other codes bars alone.
QImage textBoxModeIcon(int code, double dpr = 2);
// LineEnd codes 0...4 (others: none); mirrored draws the end at the right.
QImage lineEndIcon(int end, bool mirrored, double dpr = 2);

// An icon as a pixmap that knows its ratio.
QPixmap pixmap(const QImage &image);

} // namespace InspectorIcons

} // namespace pictavo
