#pragma once

#include <QPointF>
#include <optional>
#include <vector>

class QPainter;

namespace pictavo {

// The pen path being laid: a line from the first point through the others to the pointer, and a
// dot on every point (the first yellow, the others white). `pixel` is one screen pixel in the
// painter's units, so the overlay keeps its size on screen at any zoom.
namespace PenOverlay {

void draw(QPainter &p, const std::vector<QPointF> &points, const std::optional<QPointF> &preview,
          double pixel);

} // namespace PenOverlay
} // namespace pictavo
