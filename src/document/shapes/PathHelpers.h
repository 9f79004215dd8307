#pragma once

#include <QPainterPath>
#include <QRectF>

namespace pictavo::PathHelpers {

// A rectangle with one corner style and radius at every corner: the radius is clamped to
// 0...half the shorter side; style 1 or a radius below 0.01 gives a plain rounded rectangle.
QPainterPath styledRoundedRect(const QRectF &rect, double radius, std::int64_t style);

// The signed area (shoelace formula) of one closed polygon through the on-curve points of every
// subpath in turn; control points are ignored. 0 with fewer than three such points. The sign
// gives the orientation.
double pathSignedArea(const QPainterPath &path);

} // namespace pictavo::PathHelpers
