#pragma once

#include <QPointF>
#include <QRectF>

namespace pictavo::PickerGeometry {

// The largest square centred in `bounds`: where the wheel is drawn and picked.
QRectF wheelSquare(const QRectF &bounds);

struct HueSat {
    double hue;
    double sat;
};

// The wheel's reading of a point in view coordinates (y down): hue counter-clockwise from the
// right, saturation the distance from the centre over the radius, at most 1 (a point outside the
// circle picks the rim).
HueSat wheelPick(const QPointF &point, const QRectF &bounds);
// Where the marker of (hue, sat) sits, in view coordinates.
QPointF wheelPoint(double hue, double sat, const QRectF &bounds);

// The brightness bar's reading of x: (x − 1) / max(width − 2, 1), clamped to 0...1.
double barPick(double x, double width);

} // namespace pictavo::PickerGeometry
