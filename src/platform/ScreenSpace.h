#pragma once

#include <QPointF>
#include <QRectF>

namespace pictavo {

// The one place where the application's two global coordinate spaces meet. Screen space has its
// origin at the bottom-left corner of the primary screen with y growing upward (where pointer
// locations, screen frames and selection rectangles live); display space, X11's own, has its
// origin at the top-left corner with y growing downward. Both are in points. `primaryHeight`
// is the primary screen's height in points. The flip is its own inverse, so both directions
// share one formula; the names say which way a call goes.
namespace ScreenSpace {

inline QPointF flip(QPointF p, double primaryHeight) {
    return {p.x(), primaryHeight - p.y()};
}

// y' = H - maxY: the rectangle's top edge in one space is its bottom edge in the other.
inline QRectF flip(const QRectF &r, double primaryHeight) {
    return {r.x(), primaryHeight - r.y() - r.height(), r.width(), r.height()};
}

inline QPointF toDisplay(QPointF screenPoint, double h) {
    return flip(screenPoint, h);
}
inline QRectF toDisplay(const QRectF &screenRect, double h) {
    return flip(screenRect, h);
}
inline QPointF toScreen(QPointF displayPoint, double h) {
    return flip(displayPoint, h);
}
inline QRectF toScreen(const QRectF &displayRect, double h) {
    return flip(displayRect, h);
}

} // namespace ScreenSpace

} // namespace pictavo
