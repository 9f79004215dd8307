/*
 * Strokes the path in one piece and then lays the dots over it, with every size a multiple of
 * `pixel`.
 */
#include "canvas/chrome/PenOverlay.h"

#include "canvas/chrome/SelectionChrome.h"

#include <QPainter>
#include <QPainterPath>

namespace pictavo::PenOverlay {

void draw(QPainter &p, const std::vector<QPointF> &points, const std::optional<QPointF> &preview,
          double pixel) {
    if (points.empty())
        return;
    const QColor accent = SelectionChrome::accent();
    p.save();
    QPainterPath path(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    // With a single point and no preview the path holds no segment, so just the yellow dot shows.
    if (preview)
        path.lineTo(*preview);
    QPen line(accent, 1.5 * pixel);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    const double r = 4 * pixel;
    // The dots keep the line's pen, which gives each an accent rim around its fill.
    for (std::size_t i = 0; i < points.size(); ++i) {
        p.setBrush(i == 0 ? QColor(255, 204, 0) : QColor(Qt::white));
        p.drawEllipse(points[i], r, r);
    }
    p.restore();
}

} // namespace pictavo::PenOverlay
