#pragma once

#include "document/text/TextMetrics.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

// The background box of a boxed text: per-line rectangles from the metrics, their union into
// orthogonal outlines with rounded corners, and the final box path per box style (1 one
// rectangle, 2 united rounded outline, 3 capsule per line, other: merged per-line boxes).
namespace TextBoxOutlines {

using Polygon = std::vector<QPointF>;
using RadiusAt = std::function<std::optional<double>(QPointF)>;

std::vector<QRectF> perLineBoxRects(QPointF textOrigin, const TextMetrics &m, std::int64_t align,
                                    double padX, double padY, std::int64_t style);
// Aligns the left (right) edges of neighbouring boxes that differ by less than 2 x radius.
void snapNarrowSteps(std::vector<QRectF> &rects, double radius);
std::vector<Polygon> unionOrthoPolygons(std::vector<QRectF> rects, double radius);
// Top-left, top-right, bottom-right, bottom-left of the outermost rows; absent for no points.
std::optional<std::array<QPointF, 4>> outerCorners(const std::vector<QPointF> &points);
QPainterPath roundedOrthoPath(const Polygon &points, double radius,
                              const RadiusAt &radiusAt = nullptr);
// Boxes sorted by top meeting halfway; an empty list gives an empty path.
QPainterPath mergedContiguousBoxPath(std::vector<QRectF> rects, double radius);
QPainterPath mergedLineBoxPath(std::vector<QRectF> rects, double radius);
QPainterPath textBoxPath(std::int64_t style, const std::vector<QRectF> &rects, double radius,
                         const std::optional<std::vector<double>> &outerRadii);

} // namespace TextBoxOutlines
} // namespace pictavo
