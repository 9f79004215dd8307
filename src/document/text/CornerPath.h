#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

namespace pictavo {

// Corner geometry shared by rectangles, shapes, callout plates, text boxes and framing cards.
namespace CornerPath {

// Corner styles of cornerPath.
enum CornerStyle : int { square = 0, round = 1, concave = 2, chamfer = 3 };

// Closed path of a rectangle whose corners (top-left, top-right, bottom-right, bottom-left)
// each take a style and a radius (+ grow, at most half the shorter side, at least 0). Styles
// and radii count only with exactly four entries; without radii every corner's radius is
// `grow`.
QPainterPath cornerPath(const QRectF &rect, const std::vector<std::int64_t> &styles,
                        const std::vector<double> &radii, double grow);

// A rounded rectangle whose radius is clamped to 0...half the shorter side.
QPainterPath roundedRect(const QRectF &rect, double radius);

// Appends one cubic approximating the circular arc about `centre` from `from` to `to` (the
// short way round); a radius of 1e-4 or less gives a line.
void appendArc(QPainterPath &path, QPointF from, QPointF to, QPointF centre);

// From the current point, a line toward `corner` and an arc of `radius` tangent to both edges
// (corner -> next); a zero radius or collinear edges give a line to the corner.
void appendTangentArc(QPainterPath &path, QPointF corner, QPointF next, double radius);

} // namespace CornerPath
} // namespace pictavo
