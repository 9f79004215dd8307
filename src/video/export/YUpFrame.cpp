#include "video/export/YUpFrame.h"

#include <numbers>

namespace pictavo {

QRectF YUpFrame::rect(const QRectF &yUp) const {
    return QRectF(yUp.x(), height - yUp.y() - yUp.height(), yUp.width(), yUp.height());
}

QPointF YUpFrame::offset(QPointF yUp) const {
    return QPointF(yUp.x(), -yUp.y());
}

QTransform YUpFrame::turn(QPointF centre, double radians, double scale) const {
    // Counter-clockwise on the screen is a negative angle for a painter whose y points down.
    QTransform t;
    t.translate(centre.x(), height - centre.y());
    t.rotate(-radians * 180.0 / std::numbers::pi);
    t.scale(scale, scale);
    return t;
}

} // namespace pictavo
