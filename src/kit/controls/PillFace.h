#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace pictavo::PillFace {

// The fill of a themed pill: the disabled fill, the hover fill, or the field colour.
const QColor &fill(bool enabled, bool hovered);

// A rounded field with a one-point hairline border, inset half a point so the border is crisp.
void paint(QPainter &p, const QRectF &bounds, const QColor &fill, double radius = 7);

} // namespace pictavo::PillFace
