#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace pictavo {

// Transition geometry is written the way the blends are described: origin at the bottom left of
// the picture, y growing upwards, angles counter-clockwise. QPainter has its origin at the top
// left with y growing downwards. This is the one place that turns the first into the second.
struct YUpFrame {
    double height = 0; // of the picture, pixels

    // A rectangle given by its bottom-left corner and size, as a painter rectangle.
    QRectF rect(const QRectF &yUp) const;
    // An offset (a move of a whole picture) upwards-positive, as a painter offset.
    QPointF offset(QPointF yUp) const;
    // A painter transform that moves the origin to `centre` (y-up), turns counter-clockwise by
    // `radians` and scales both axes by `scale`. A picture drawn centred on the origin under it
    // stays upright-relative: its top edge turns with it.
    QTransform turn(QPointF centre, double radians, double scale) const;
};

} // namespace pictavo
